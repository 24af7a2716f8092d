// The preset browser's scrolling lists on their own: geometry at the browser's sizes and in
// columns, clicks, the wheel (plain: 0.02 of the range per event; with Shift: the neighbouring
// item, never for a small distance), thumb drags (a tenth as fast with Shift, catching up when
// Shift is let go), the Ctrl click that centres the thumb, a short list that cannot scroll, what
// is drawn, and the folder and preset items with their numbering and limits.

#include "BrowserTestSupport.h"
#include "FakeMasterController.h"
#include "RecordingDrawContext.h"
#include "TempHome.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetListColumns.h"
#include "ZUBPresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zubtest;

namespace {

// A list of n items that records its reports (the selected cell and the empty-click mark).
class RecordingList : public ZUBPresetCustomMenu
{
public:
    RecordingList(const ZUBRect& rect, int32_t n) : ZUBPresetCustomMenu(rect, 65), items(n) { layout(); }
    void refill() override { setItems(items); }
    void valueChanged() override { reports.push_back(emptyClick ? -2 : selected); }

    int32_t items;
    std::vector<int32_t> reports;
};

constexpr ZUBRect kPresetsRect{201, 31, 436, 298};
constexpr uint32_t kLeft = kZUBLeftButton;

double thumbCentre(const ZUBPresetCustomMenu& list)
{
    return (list.getThumbRect().top + list.getThumbRect().bottom) / 2.0;
}

} // namespace

TEST(PresetList, GeometryAtTheBrowsersSizesAndInColumns)
{
    struct Case
    {
        const char* what;
        ZUBRect rect;
        int32_t items;
        int32_t rows, columns, cellWidth, rowsPerColumn;
        ZUBRect list, bar, cell0, cell5;
    };
    const Case cases[] = {
        {"folders, factory groups",
         {0, 31, 200, 158},
         1,
         6,
         1,
         181,
         5,
         {0, 31, 181, 158},
         {184, 31, 200, 158},
         {4, 35, 185, 55},
         {}},
        {"folders, My presets",
         {0, 31, 200, 298},
         3,
         13,
         1,
         181,
         12,
         {0, 31, 181, 298},
         {184, 31, 200, 298},
         {4, 35, 185, 55},
         {}},
        {"presets",
         kPresetsRect,
         40,
         13,
         1,
         200,
         40,
         {201, 31, 417, 298},
         {420, 31, 436, 298},
         {205, 35, 405, 55},
         {205, 135, 405, 155}},
        // Twelve items in three columns of five rows: columns of four (one row less).
        {"three columns",
         {0, 0, 619, 100},
         12,
         5,
         3,
         200,
         4,
         {0, 0, 600, 100},
         {603, 0, 619, 100},
         {4, 4, 204, 24},
         {204, 24, 404, 44}},
    };
    for (const Case& c : cases) {
        RecordingList list(c.rect, c.items);
        EXPECT_EQ(list.getVisibleRows(), c.rows) << c.what;
        EXPECT_EQ(list.getVisibleColumns(), c.columns) << c.what;
        EXPECT_EQ(list.getCellWidth(), c.cellWidth) << c.what;
        EXPECT_EQ(list.getRowsPerColumn(), c.rowsPerColumn) << c.what;
        EXPECT_EQ(list.getListRect(), c.list) << c.what;
        EXPECT_EQ(list.getBarRect(), c.bar) << c.what;
        EXPECT_EQ(list.getCell(0).rect, c.cell0) << c.what;
        EXPECT_EQ(list.getCell(5).rect, c.cell5) << c.what;
        EXPECT_EQ(list.getCell(c.items).rect, ZUBRect{}) << c.what << ": cells past the count are empty";
        EXPECT_EQ(list.getCell(c.items).item, -1) << c.what;
    }
    // The base lists 512 items.
    ZUBPresetCustomMenu base(kPresetsRect, 65);
    EXPECT_EQ(base.getCount(), 512);
}

TEST(PresetList, AShortListCannotScroll)
{
    RecordingList list(kPresetsRect, 7);
    EXPECT_EQ(list.getThumbRect(), list.getBarRect()) << "the thumb fills the bar";
    list.onWheel(ZUBPoint{300, 100}, -1.0f, 0);
    list.onMouseDown(ZUBPoint{428, 200}, kLeft | kZUBControl);
    list.onMouseDown(ZUBPoint{428, 60}, kLeft);
    list.onMouseMoved(ZUBPoint{428, 200}, kLeft);
    EXPECT_EQ(list.getPosition(), 0.0);
    EXPECT_EQ(list.getOffsetY(), 0.0);
    EXPECT_EQ(list.getThumbRect(), list.getBarRect());
}

TEST(PresetList, PlainWheelScrollsOneStepPerEvent)
{
    RecordingList list(kPresetsRect, 40); // 27 rows out of view: 540 pixels of range
    list.setPosition(0.5);
    EXPECT_DOUBLE_EQ(list.getOffsetY(), -270.0);
    struct Case
    {
        const char* what;
        ZUBPoint at;
        float distance;
        double position;
    };
    const Case cases[] = {
        {"a notch up over the list", {300, 100}, 1.0f, 0.48},
        {"three notches down are one step", {300, 100}, -3.0f, 0.50},
        {"over the bar", {428, 100}, -1.0f, 0.52},
        {"a small distance", {300, 100}, 0.05f, 0.52},
        {"between list and bar", {418.5, 100}, 1.0f, 0.52},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(list.onWheel(c.at, c.distance, 0)) << c.what;
        EXPECT_NEAR(list.getPosition(), c.position, 1e-12) << c.what;
        EXPECT_NEAR(list.getOffsetY(), -540.0 * c.position, 1e-9) << c.what;
    }
    EXPECT_TRUE(list.reports.empty());
    for (int i = 0; i < 40; ++i)
        list.onWheel(ZUBPoint{300, 100}, -1.0f, 0);
    EXPECT_EQ(list.getPosition(), 1.0);
    EXPECT_NEAR(list.getThumbRect().bottom, list.getBarRect().bottom, 1e-9);
}

TEST(PresetList, ThumbDragsCtrlClickAndTrack)
{
    RecordingList list(kPresetsRect, 40);
    const double thumb = 267.0 * 13.0 / 40.0, travel = 267.0 - thumb;
    ASSERT_NEAR(list.getThumbRect().getHeight(), thumb, 1e-9);

    // A drag from the thumb follows the pointer.
    list.onMouseDown(ZUBPoint{428, 50}, kLeft);
    list.onMouseMoved(ZUBPoint{428, 50 + 0.1 * travel}, kLeft);
    EXPECT_TRUE(list.isDragging());
    EXPECT_NEAR(list.getPosition(), 0.1, 1e-12);
    // With Shift a tenth as fast.
    list.onMouseMoved(ZUBPoint{428, 50 + 0.2 * travel}, kLeft | kZUBShift);
    EXPECT_NEAR(list.getPosition(), 0.11, 1e-12);
    // The pointer runs ahead during a Shift drag; let go of Shift and the thumb's centre catches up
    // with where the pointer was.
    list.onMouseMoved(ZUBPoint{428, 180}, kLeft | kZUBShift);
    ASSERT_LT(list.getThumbRect().bottom, 180.0);
    list.onMouseMoved(ZUBPoint{428, 185}, kLeft);
    EXPECT_NEAR(thumbCentre(list), 180.0, 1e-9);
    list.onMouseUp(ZUBPoint{428, 185}, 0);
    EXPECT_FALSE(list.isDragging());

    // A press on the track without Ctrl does nothing; with Ctrl the thumb's centre jumps there.
    const double before = list.getPosition();
    list.onMouseDown(ZUBPoint{428, 40}, kLeft);
    list.onMouseMoved(ZUBPoint{428, 45}, kLeft);
    EXPECT_EQ(list.getPosition(), before);
    list.onMouseUp(ZUBPoint{428, 45}, 0);
    list.onMouseDown(ZUBPoint{428, 200}, kLeft | kZUBControl);
    EXPECT_NEAR(thumbCentre(list), 200.0, 1e-9);
    list.onMouseDown(ZUBPoint{428, 35}, kLeft | kZUBControl);
    EXPECT_EQ(list.getPosition(), 0.0);
    list.onMouseDown(ZUBPoint{428, 297}, kLeft | kZUBControl);
    EXPECT_EQ(list.getPosition(), 1.0);
    // A drag that began on a cell does not move the thumb when it crosses into the bar.
    list.onMouseDown(ZUBPoint{300, 100}, kLeft);
    list.onMouseMoved(ZUBPoint{428, 60}, kLeft);
    EXPECT_EQ(list.getPosition(), 1.0);
    EXPECT_TRUE(list.reports.size() == 1u) << "only the click on the cell reported";
}

TEST(PresetList, ClicksSelectTheCellUnderThePointerOrReportEmptySpace)
{
    RecordingList list(kPresetsRect, 40);
    list.onMouseDown(ZUBPoint{300, 40}, kLeft);
    list.onMouseDown(ZUBPoint{300, 300 - 5}, kZUBRightButton); // only the left button counts
    list.setPosition(1.0);                                     // rows 27 to 39 in view
    list.onMouseDown(ZUBPoint{300, 40}, kLeft);
    list.onMouseDown(ZUBPoint{418.5, 40}, kLeft); // between list and bar
    RecordingList shortList(kPresetsRect, 3);
    shortList.onMouseDown(ZUBPoint{300, 200}, kLeft); // below the items
    EXPECT_EQ(list.reports, (std::vector<int32_t>{0, 27, -2}));
    EXPECT_EQ(list.selected, 27);
    EXPECT_EQ(shortList.reports, (std::vector<int32_t>{-2}));
    EXPECT_TRUE(shortList.emptyClick);
}

TEST(PresetList, ShiftWheelStepsTheSelectionAndKeepsItInView)
{
    RecordingList list(kPresetsRect, 40);
    const ZUBPoint over{300, 100};
    // Without a selection either direction selects the first item.
    list.onWheel(over, 1.0f, kZUBShift);
    EXPECT_EQ(list.selected, 0);
    list.selected = 12; // the last row in view
    list.onWheel(over, -1.0f, kZUBShift);
    EXPECT_EQ(list.selected, 13);
    const ZUBRect cell = offsetRect(list.getCell(13).rect, 0, list.getOffsetY());
    EXPECT_LE(cell.bottom, list.getListRect().bottom);
    EXPECT_NEAR(list.getOffsetY(), -17.0, 1e-9);
    EXPECT_NEAR(list.getPosition(), 17.0 / 540.0, 1e-12);
    // Small distances and steps past an end report nothing.
    list.onWheel(over, 0.1f, kZUBShift);
    list.onWheel(over, -0.05f, kZUBShift);
    list.selected = 39;
    list.onWheel(over, -1.0f, kZUBShift);
    EXPECT_EQ(list.reports, (std::vector<int32_t>{0, 13}));
    // Up from the top of the view scrolls it back.
    list.setPosition(1.0);
    list.selected = 27;
    list.onWheel(over, 1.0f, kZUBShift);
    EXPECT_EQ(list.selected, 26);
    EXPECT_GE(offsetRect(list.getCell(26).rect, 0, list.getOffsetY()).top, list.getListRect().top);
    // An empty list does nothing.
    RecordingList empty(kPresetsRect, 0);
    empty.onWheel(over, -1.0f, kZUBShift);
    EXPECT_TRUE(empty.reports.empty());
    EXPECT_EQ(empty.selected, -1);
}

TEST(PresetList, DrawsTheCellsInViewTheSelectionHoverShadowAndThumb)
{
    RecordingList list(kPresetsRect, 40);
    list.setPosition(0.5); // offset -270: cells 13 to 26 reach into view
    list.selected = 15;
    list.onMouseMoved(ZUBPoint{300, 100}, 0); // over cell 16
    ASSERT_EQ(list.getHover(), 16);
    RecordingDrawContext context;
    list.draw(&context);
    std::vector<std::string> texts;
    for (const auto& call : context.of("text"))
        texts.push_back(call.text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "13 Cell txt");
    EXPECT_EQ(texts[texts.size() - 2], "26 Cell txt");
    EXPECT_EQ(texts.back(), "15 Cell txt") << "the selected cell's text again, light";
    EXPECT_EQ(context.of("text").back().font, makeZUBColour(0xf5f6f9ff));
    EXPECT_EQ(context.of("text").back().rect, offsetRect(offsetRect(list.getCell(15).rect, 0, -270), 5, -1));
    const auto polygons = context.of("polygon");
    ASSERT_EQ(polygons.size(), 3u); // selection, hover, thumb
    EXPECT_EQ(polygons[0].fill, makeZUBColour(0x32588dff));
    EXPECT_EQ(polygons[1].style, kZUBDrawStroked);
    EXPECT_EQ(context.of("line").size(), 10u) << "five shadow lines at the top and five at the bottom";
}

TEST(PresetList, FolderAndPresetItemsWithTheirNumberingAndLimits)
{
    const std::string folder = userPresetFolderOf(useTemporaryHome());
    FakeMasterController binding;
    ZUBPresetManager manager(&binding);
    ASSERT_EQ(folder, ZUBPresetLibrary::userPresetFolder);
    // 512 files (all read, 511 listed), one with a long name, one with a character of two bytes
    // where the 32-character cut falls.
    for (int i = 0; i < 510; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d", i);
        writeUserPreset(folder + "/" + name + ".zub", name, 0.5f);
    }
    writeUserPreset(folder + "/a123456789012345678901234567890123456789.zub", "long", 0.5f);
    writeUserPreset(folder + "/a123456789012345678901234567890\xC3\xA9xyz.zub", "utf8", 0.5f);
    scanUserPresets();

    ZUBPresetColumns presets(kPresetsRect, 65);
    presets.setGroup(kPresetGroupUser);
    EXPECT_EQ(presets.getCount(), 511);
    EXPECT_EQ(presets.getSelectionColour(), makeZUBColour(0x318b77ff));
    const std::vector<std::string> texts = listTexts(&presets);
    // (Bytes above 0x7f sort first.)
    EXPECT_EQ(texts[0], "00. a123456789012345678901234567890\xC3\xA9");
    EXPECT_EQ(texts[1], "01. a1234567890123456789012345678901");
    EXPECT_EQ(texts[2], "02. p000");
    EXPECT_EQ(texts[9], "09. p007");
    EXPECT_EQ(texts[10], "10. p008");
    EXPECT_EQ(texts[510], "510. p508");

    presets.setGroup(kPresetGroupApplication);
    EXPECT_EQ(presets.getCount(), 7);
    EXPECT_EQ(presets.getSelectionColour(), makeZUBColour(0x32588dff));
    struct Case
    {
        int32_t group, folder;
    };
    for (const Case c : {Case{3, 0}, Case{-1, 0}, Case{0, 1}, Case{0, -1}, Case{0, 128}}) {
        presets.currentFolder = c.folder;
        presets.setGroup(c.group);
        EXPECT_EQ(presets.getCount(), 0) << c.group << "/" << c.folder;
    }

    ZUBCategoryColumn folders(ZUBRect{0, 31, 200, 158}, 64, nullptr);
    EXPECT_EQ(listTexts(&folders), (std::vector<std::string>{"All"}));
    folders.setGroup(5);
    EXPECT_EQ(folders.getCount(), 0);
}
