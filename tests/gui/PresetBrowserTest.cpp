// The preset browser in a headless preset-bar window with a real preset manager over a user
// preset folder of mixed names and cases: its layout, the groups, folders and presets it lists,
// loading by click and double click, closing, the designer photo and the status line, and that
// what it shows selected is always the loaded preset or nothing (after browsing, after a rescan
// here or in another instance, and under Shift+wheel).

#include "BarInstance.h"
#include "BrowserTestSupport.h"
#include "PresetBarPresetMenu.h"
#include "PresetBarSetupControls.h"
#include "RecordingDrawContext.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetListColumns.h"
#include "ZUBPresetMenuControls.h"
#include "ZUBSettings.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zubtest;
using VSTGUI::CPoint;

namespace {

class PresetBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = userPresetFolderOf(useTemporaryHome());
        makeMixedUserFolder(folder);
        gZoomPercent = 100;
        zubwin32::setShellHandler(
            [](void* self, const char* verb, const char* file) -> intptr_t {
                static_cast<PresetBrowser*>(self)->shellCalls.push_back(std::string(verb) + " " + file);
                return 42;
            },
            this);
        instance = std::make_unique<Instance>();
    }
    void TearDown() override
    {
        instance.reset();
        zubwin32::setShellHandler(nullptr, nullptr);
    }

    void click(const CPoint& at, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        instance->click(at.x, at.y, buttons);
    }
    void openBrowser()
    {
        if (!window().showsBrowser())
            click(kPresetNameAt);
        ASSERT_TRUE(window().showsBrowser());
    }
    std::vector<int32_t> notices() { return takeNotices(window()); }
    BarWindow& window() { return instance->window; }
    ZUBPresetManager& manager() { return *instance->manager; }
    Binding& binding() { return instance->binding; }
    PresetBarPresetMenu& browser() { return *window().getPresetMenu(); }
    ZUBPresetColumns& presets() { return *browser().getPresetColumns(); }
    ZUBCategoryColumn& folders() { return *browser().getFolderColumn(); }
    float current(int32_t index) const { return instance->current().values[index]; }

    std::string folder;
    std::vector<std::string> shellCalls;
    std::unique_ptr<Instance> instance;
};

const std::vector<std::string> kFactoryItems = {"00. Default",    "01. Bright",        "02. High",
                                                "03. Low & Dark", "04. Almost reverb", "05. Detuned",
                                                "06. Init"};

} // namespace

TEST_F(PresetBrowser, LayoutAtThePanelSize)
{
    const PresetBarPresetMenu::Layout& l = browser().getLayout();
    EXPECT_EQ(l.groupSwitch, (ZUBRect{0, 1, 435, 29}));
    EXPECT_EQ(l.folderShort, (ZUBRect{0, 31, 200, 158}));
    EXPECT_EQ(l.folderTall, (ZUBRect{0, 31, 200, 298}));
    EXPECT_EQ(l.presets, (ZUBRect{201, 31, 436, 298}));
    EXPECT_EQ(l.designer, (ZUBRect{0, 158, 200, 298}));
    EXPECT_EQ(l.status, (ZUBRect{0, 300, 435, 328}));

    struct Case
    {
        ZUBBaseControl* control;
        int32_t tag;
        ZUBRect rect;
    };
    for (const Case& c :
         {Case{browser().getGroupSwitch(), 63, l.groupSwitch},
          Case{browser().getFolderColumn(), 64, l.folderShort},
          Case{browser().getPresetColumns(), 65, l.presets}, Case{browser().getStatusLine(), 66, l.status},
          Case{browser().getDesignerLogo(), 76, l.designer}}) {
        ASSERT_NE(c.control, nullptr) << c.tag;
        EXPECT_EQ(c.control->getTag(), c.tag);
        EXPECT_EQ(c.control->getViewRect(), c.rect) << c.tag;
        EXPECT_NE(c.control->getPeer(), nullptr) << c.tag;
    }
    EXPECT_EQ(browser().getDesignerLogo()->getPhotoRect(), (ZUBRect{40, 168, 160, 288}));
    EXPECT_STREQ(browser().getDesignerLogo()->getTooltip(),
                 "Click on the photo to get more info about preset's designer");

    // The switch's three labels and what it draws in them.
    ZUBPresetMenuGroupSwitch* groups = browser().getGroupSwitch();
    const ZUBRect labels[3] = {{4, 5, 146, 25}, {147, 5, 289, 25}, {290, 5, 432, 25}};
    RecordingDrawContext context;
    groups->draw(&context);
    const std::vector<std::string> names = {"Application", "Designer", "My presets"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(groups->getLabelRect(i), labels[i]) << i;
        EXPECT_EQ(context.of("text")[i].text, names[i]);
        EXPECT_EQ(context.of("text")[i].rect, labels[i]);
    }

    // The lists: one column each; 6 folder rows in the factory groups, 13 in "My presets" and in
    // the preset column.
    EXPECT_EQ(folders().getVisibleRows(), 6);
    EXPECT_EQ(folders().getCellWidth(), 181);
    EXPECT_EQ(presets().getVisibleRows(), 13);
    EXPECT_EQ(presets().getCellWidth(), 200);
    EXPECT_EQ(presets().getVisibleColumns(), 1);
    openBrowser();
    click(groupLabelAt(2));
    EXPECT_EQ(folders().getViewRect(), l.folderTall);
    EXPECT_EQ(folders().getVisibleRows(), 13);
    EXPECT_EQ(browser().getDesignerLogo()->getViewRect(), ZUBRect{});

    // A resize in "My presets": the tall column, and the logo its area again (under the column).
    window().resizeBar(600, 400);
    EXPECT_EQ(folders().getViewRect(), (ZUBRect{0, 31, 200, 371}));
    EXPECT_EQ(presets().getViewRect(), (ZUBRect{201, 31, 601, 371}));
    EXPECT_EQ(browser().getDesignerLogo()->getViewRect(), (ZUBRect{0, 231, 200, 371}));
    EXPECT_EQ(browser().getStatusLine()->getViewRect(), (ZUBRect{0, 373, 600, 401}));
}

TEST_F(PresetBrowser, ListsTheGroupsFoldersAndPresets)
{
    openBrowser();
    EXPECT_EQ(browser().getGroup(), 0);
    EXPECT_EQ(listTexts(&folders()), (std::vector<std::string>{"All"}));
    EXPECT_EQ(listTexts(&presets()), kFactoryItems);
    EXPECT_STREQ(browser().getStatusLine()->getStatusText(),
                 "Factory presets are integral part of the plugin");
    EXPECT_STREQ(browser().getStatusLine()->getTooltip(),
                 "Factory presets are integral part of the plugin and they are NOT stored as files");

    click(groupLabelAt(1));
    EXPECT_EQ(browser().getGroup(), 1);
    EXPECT_EQ(browser().getGroupSwitch()->getValue(), 0.5);
    EXPECT_EQ(listTexts(&folders()), (std::vector<std::string>{"All"}));
    EXPECT_EQ(listTexts(&presets()), kFactoryItems);

    click(groupLabelAt(2));
    EXPECT_EQ(browser().getGroup(), 2);
    EXPECT_EQ(listTexts(&folders()), (std::vector<std::string>{"All", "bass", "Pads"}));
    EXPECT_EQ(listTexts(&presets()),
              (std::vector<std::string>{"00. A", "01. b", "02. Bright Pad", "03. Sub", "04. warm"}));
    EXPECT_EQ(presets().getSelectionColour(), makeZUBColour(0x318b77ff));
    EXPECT_STREQ(browser().getStatusLine()->getStatusText(), "Show file in Explorer");
    EXPECT_EQ(browser().getStatusLine()->getTooltip(), folder);

    // A folder: its presets, and its path in the status line's tooltip.
    click(folderCellAt(2));
    EXPECT_EQ(browser().getFolder(), 2);
    EXPECT_EQ(listTexts(&presets()), (std::vector<std::string>{"00. Bright Pad", "01. warm"}));
    EXPECT_EQ(browser().getStatusLine()->getTooltip(), folder + "/Pads");
    // The manager keeps the loaded preset until a preset is clicked.
    EXPECT_EQ(manager().group, 0);
    EXPECT_EQ(manager().entry, 0);
    EXPECT_TRUE(binding().sent.empty());

    // Clicking the group already shown changes nothing.
    click(groupLabelAt(2));
    EXPECT_EQ(browser().getFolder(), 2);
}

TEST_F(PresetBrowser, PickingAFactoryPresetKeepsOutputMixAndBypass)
{
    binding().setParameter(kParamOutput, 0.9);
    binding().setParameter(kParamMix, 0.7);
    binding().setParameter(kParamBypass, 1.0);
    openBrowser();
    binding().sent.clear();
    const int32_t undoCursor = manager().undoCursor;

    click(presetCellAt(3)); // "03. Low & Dark"
    EXPECT_STREQ(instance->current().name, "Low & Dark");
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.6f);
    EXPECT_FLOAT_EQ(current(kParamDamp), 0.75f);
    EXPECT_FLOAT_EQ(current(kParamTranspose), 0.25f);
    EXPECT_FLOAT_EQ(current(kParamOutput), 0.9f);
    EXPECT_FLOAT_EQ(current(kParamMix), 0.7f);
    EXPECT_FLOAT_EQ(current(kParamBypass), 1.0f);
    EXPECT_EQ(binding().sentIndexes(), (std::vector<int32_t>{58, 0, 1, 2, 3, 4, 5, 6, 7, 59}));
    EXPECT_EQ(manager().entry, 3);
    EXPECT_EQ((manager().undoCursor - undoCursor + kUndoRingSize) % kUndoRingSize, 1);
    EXPECT_EQ(presets().selected, 3);
    EXPECT_EQ(window().shownName(), "Low & Dark");
    EXPECT_TRUE(window().showsBrowser()) << "a single click keeps the browser open";
    // A factory preset shows its designer's photo, with the link.
    EXPECT_EQ(browser().getDesignerLogo()->getDesigner(), 0);
    EXPECT_STREQ(browser().getDesignerLogo()->getLink(), kMakerHomePage);
}

TEST_F(PresetBrowser, AReloadNoticeShowsWhatTheHostRestoredInTheBarAndTheOpenBrowser)
{
    openBrowser();
    EXPECT_EQ(presets().selected, 0);
    // The host restores a program without the window hearing of each value: setup B, with a
    // preset of "My presets" loaded into it.
    binding().window = nullptr;
    manager().switchSetup(true);
    manager().selectPreset(2, 0, 4); // "04. warm"
    binding().window = &window();
    ASSERT_STREQ(instance->current().name, "warm");
    // Nothing told the bar yet: it still shows setup A's "Default", selected in the factory group.
    EXPECT_EQ(window().shownName(), "Default");
    EXPECT_EQ(window().controlAt(OnBar::abSwitch)->getValue(), 0.0);
    EXPECT_EQ(browser().getGroup(), 0);

    window().updateParameter(kIndexReloadNotice, 1.0);
    EXPECT_EQ(window().shownName(), "warm");
    EXPECT_EQ(window().controlAt(OnBar::abSwitch)->getValue(), 1.0);
    EXPECT_FALSE(window().controlAt<ABCopyPresetBarControl>(OnBar::abCopy)->isACurrent());
    EXPECT_TRUE(window().showsBrowser());
    EXPECT_EQ(browser().getGroup(), 2);
    EXPECT_EQ(presets().selected, 4);
}

TEST_F(PresetBrowser, DoubleClickLoadsAndClosesAndEmptySpaceClosesWithoutLoading)
{
    window().edits.clear();
    openBrowser();
    EXPECT_EQ(notices(), (std::vector<int32_t>{77}));
    window().window()->doubleClick(presetCellAt(4)); // "04. Almost reverb"
    EXPECT_STREQ(instance->current().name, "Almost reverb");
    EXPECT_FALSE(window().showsBrowser());
    EXPECT_EQ(notices(), (std::vector<int32_t>{78}));
    EXPECT_EQ(window().nameField()->getValue(), 0.0);

    // Reopened: the loaded preset is shown selected.
    openBrowser();
    EXPECT_EQ(presets().selected, 4);
    binding().sent.clear();
    for (const CPoint at :
         {presetCellAt(9), CPoint(418.5, 150) /* between list and bar */, folderCellAt(3), kBesidePhotoAt}) {
        openBrowser();
        window().edits.clear();
        click(at);
        EXPECT_FALSE(window().showsBrowser()) << at.x << "," << at.y;
        EXPECT_EQ(notices(), (std::vector<int32_t>{78}));
    }
    EXPECT_TRUE(binding().sent.empty()) << "nothing loaded";
    EXPECT_STREQ(instance->current().name, "Almost reverb");

    // A double click on empty space closes once: the next single click keeps the browser open.
    openBrowser();
    window().window()->doubleClick(presetCellAt(10));
    EXPECT_FALSE(window().showsBrowser());
    openBrowser();
    click(presetCellAt(1));
    EXPECT_TRUE(window().showsBrowser());
}

TEST_F(PresetBrowser, UserPresetsLoadAllValuesAndTheStatusLineNamesTheirFile)
{
    openBrowser();
    click(groupLabelAt(2));
    click(presetCellAt(4)); // "warm" under "All", from the sub-folder Pads
    EXPECT_STREQ(instance->current().name, "warm");
    const float expected[8] = {0.125f, 0.375f, 0.33f, 0.625f, 0.875f, 0.25f, 0.75f, 0.0f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        EXPECT_FLOAT_EQ(current(i), expected[i]) << i;
    EXPECT_EQ(browser().getStatusLine()->getTooltip(), folder + "/Pads/warm.zub");
    EXPECT_EQ(browser().getDesignerLogo()->getDesigner(), -1) << "no designer for a user preset";

    click(presetCellAt(1)); // "b" of the main folder
    EXPECT_EQ(browser().getStatusLine()->getTooltip(), folder + "/b.zub");

    click(folderCellAt(2)); // Pads
    click(presetCellAt(1)); // warm
    EXPECT_EQ(browser().getStatusLine()->getTooltip(), folder + "/Pads/warm.zub");
    EXPECT_EQ(manager().group, 2);
    EXPECT_EQ(manager().folder, 2);
    EXPECT_EQ(manager().entry, 1);

    // The status line opens the user preset folder itself, wherever it is clicked.
    click(kStatusLeftAt);
    EXPECT_EQ(shellCalls, (std::vector<std::string>{"open " + folder}));
    EXPECT_TRUE(window().showsBrowser());
}

TEST_F(PresetBrowser, TheSelectionShownIsTheLoadedPresetOrNone)
{
    openBrowser();
    click(presetCellAt(3)); // Application / "Low & Dark"
    // Browsing another group shows nothing selected; the manager keeps the loaded preset.
    click(groupLabelAt(1));
    EXPECT_EQ(presets().selected, -1);
    EXPECT_EQ(browser().getDesignerLogo()->getDesigner(), -1);
    click(groupLabelAt(2));
    click(folderCellAt(2));
    EXPECT_EQ(presets().selected, -1);
    EXPECT_EQ(manager().group, 0);
    EXPECT_EQ(manager().folder, 0);
    EXPECT_EQ(manager().entry, 3);

    // Next steps from the loaded preset, in its own folder.
    window().bar().valueChanged(kTagPresetNudge, 1.0);
    EXPECT_STREQ(instance->current().name, "Almost reverb");
    // The bar's refresh brings the browser to it.
    EXPECT_EQ(browser().getGroup(), 0);
    EXPECT_EQ(presets().selected, 4);

    // Back in the group and folder of the loaded preset, it is shown selected.
    click(groupLabelAt(1));
    click(groupLabelAt(0));
    EXPECT_EQ(presets().selected, 4);
    EXPECT_EQ(browser().getDesignerLogo()->getDesigner(), 0);

    // A pick from another group is one undo step: undo goes straight back to the preset before.
    click(groupLabelAt(2));
    click(presetCellAt(0)); // "A"
    EXPECT_STREQ(instance->current().name, "A");
    window().bar().valueChanged(kTagUndoRedo, 0.0);
    EXPECT_EQ(manager().group, 0);
    EXPECT_EQ(manager().folder, 0);
    EXPECT_EQ(manager().entry, 4);
    EXPECT_FLOAT_EQ(float(binding().last(kParamDecay)), 0.75f); // "Almost reverb" again
    window().bar().valueChanged(kTagUndoRedo, 1.0);
    EXPECT_STREQ(instance->current().name, "A");

    // Reopening shows the loaded preset's group, with its geometry.
    click(groupLabelAt(0));
    click(kPresetNameAt);
    openBrowser();
    EXPECT_EQ(browser().getGroup(), 2);
    EXPECT_EQ(presets().selected, 0);
    EXPECT_EQ(folders().getViewRect(), browser().getLayout().folderTall);
    EXPECT_EQ(browser().getDesignerLogo()->getViewRect(), ZUBRect{});
}

TEST_F(PresetBrowser, ARescanFollowsTheLoadedPresetByName)
{
    openBrowser();
    click(groupLabelAt(2));
    click(presetCellAt(1)); // "b"
    ASSERT_EQ(manager().entry, 1);

    // Save adds "0 first", which sorts before everything: "b" moves to entry 2.
    window().bar().valueChanged(kTagSavePreset, 1.0);
    window().answerDialog((folder + "/0 first.zub").c_str());
    EXPECT_EQ(manager().entry, 2);
    EXPECT_EQ(presets().selected, 2);
    EXPECT_EQ(listTexts(&presets())[2], "02. b");
    window().bar().valueChanged(kTagPresetNudge, 1.0);
    EXPECT_STREQ(instance->current().name, "Bright Pad") << "next steps from b";

    // Another instance saves while this browser is open: the next idle tick follows.
    click(presetCellAt(2)); // "b" again
    {
        Instance other;
        other.window.bar().valueChanged(kTagSavePreset, 1.0);
        other.window.answerDialog((folder + "/00 other.zub").c_str());
    }
    window().onIdle();
    EXPECT_EQ(listTexts(&presets())[3], "03. b");
    EXPECT_EQ(presets().selected, 3);
    EXPECT_EQ(manager().entry, 3);
    window().bar().valueChanged(kTagPresetNudge, 0.0);
    EXPECT_STREQ(instance->current().name, "A") << "previous steps from b";

    // A loaded preset whose file is gone is shown as none, and the browsed folder is kept by name.
    click(folderCellAt(2)); // Pads
    click(presetCellAt(1)); // warm
    ASSERT_EQ(unlink((folder + "/Pads/warm.zub").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/Guitars").c_str(), 0755), 0); // sorts before Pads
    scanUserPresets();
    window().onIdle();
    EXPECT_EQ(browser().getFolder(), 3);
    EXPECT_EQ(listTexts(&folders())[3], "Pads");
    EXPECT_EQ(presets().selected, -1);
    EXPECT_EQ(manager().folder, 3);
    EXPECT_EQ(manager().entry, -1);
}

TEST_F(PresetBrowser, ShiftWheelStepsPresetsAndSmallDistancesChangeNothing)
{
    openBrowser();
    click(presetCellAt(2));                   // "High"
    binding().setParameter(kParamDecay, 0.9); // the user's edit
    ASSERT_TRUE(*manager().modifiedFlag);
    binding().sent.clear();
    const int32_t undoCursor = manager().undoCursor;

    // Smooth scrolling with Shift: small distances are no step, nothing is reloaded.
    for (const float distance : {0.05f, -0.05f, 0.1f, -0.1f, 0.0f}) {
        window().window()->wheel(presetCellAt(2), distance, VSTGUI::kMouseWheelAxisY, VSTGUI::kShift);
        EXPECT_TRUE(binding().sent.empty()) << distance;
    }
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.9f);
    EXPECT_TRUE(*manager().modifiedFlag);
    EXPECT_EQ(manager().undoCursor, undoCursor);
    EXPECT_EQ(window().shownName(), "High *");

    // A notch down loads the next preset, a notch up the previous one.
    window().window()->wheel(presetCellAt(2), -1.0f, VSTGUI::kMouseWheelAxisY, VSTGUI::kShift);
    EXPECT_STREQ(instance->current().name, "Low & Dark");
    EXPECT_EQ(presets().selected, 3);
    window().window()->wheel(presetCellAt(2), 1.0f, VSTGUI::kMouseWheelAxisY, VSTGUI::kShift);
    EXPECT_STREQ(instance->current().name, "High");

    // Past the first preset: nothing (no reload of the first one).
    window().bar().valueChanged(kTagPresetNudge, 0.0);
    window().bar().valueChanged(kTagPresetNudge, 0.0);
    ASSERT_EQ(manager().entry, 0);
    binding().setParameter(kParamDamp, 0.8);
    binding().sent.clear();
    window().window()->wheel(presetCellAt(2), 1.0f, VSTGUI::kMouseWheelAxisY, VSTGUI::kShift);
    EXPECT_TRUE(binding().sent.empty());
    EXPECT_FLOAT_EQ(current(kParamDamp), 0.8f);

    // Over the folder column it selects the neighbouring folder.
    click(groupLabelAt(2));
    window().window()->wheel(folderCellAt(0), -1.0f, VSTGUI::kMouseWheelAxisY, VSTGUI::kShift);
    EXPECT_EQ(browser().getFolder(), 1);
    EXPECT_EQ(listTexts(&presets()), (std::vector<std::string>{"00. Sub"}));
    EXPECT_TRUE(binding().sent.empty()) << "browsing a folder loads nothing";
}

TEST_F(PresetBrowser, DesignerPhotoLink)
{
    openBrowser();
    click(presetCellAt(1));
    ZUBDesignerLogo* logo = browser().getDesignerLogo();
    window().window()->mouseMoved(kPhotoAt);
    EXPECT_TRUE(logo->isHovered());
    RecordingDrawContext context;
    logo->draw(&context);
    ASSERT_EQ(context.of("bitmap").size(), 1u);
    EXPECT_EQ(context.of("bitmap")[0].rect, (ZUBRect{40, 168, 160, 288}));
    ASSERT_FALSE(context.of("rect").empty());
    EXPECT_EQ(context.of("rect").back().fill, makeZUBColour(0x9ccbff32)) << "the link highlight";

    click(kPhotoAt);
    EXPECT_EQ(shellCalls, (std::vector<std::string>{std::string("open ") + kMakerHomePage}));
    EXPECT_TRUE(window().showsBrowser());

    // Nothing selected: only the frame, and no link to open.
    click(groupLabelAt(1));
    RecordingDrawContext none;
    logo->draw(&none);
    EXPECT_TRUE(none.of("bitmap").empty());
    click(kPhotoAt);
    EXPECT_EQ(shellCalls.size(), 1u);
    EXPECT_TRUE(window().showsBrowser());
}

TEST(PresetBrowserAlone, WithoutBarOrLibraryClicksChangeOnlyWhatIsShown)
{
    useTemporaryHome();
    // No preset manager lives: the library is not built.
    ZUBPresetMenuBottomTextInfo status(ZUBRect{0, 300, 435, 328}, kTagPresetInfo);
    status.setGroup(kPresetGroupUser);
    EXPECT_STREQ(status.getTooltip(), "Error while locating the preset file");
    EXPECT_EQ(status.getTextRect(), (ZUBRect{147, 304, 289, 324}));
    status.setGroup(kPresetGroupApplication);
    EXPECT_EQ(status.getTextRect(), (ZUBRect{0, 300, 435, 328}));

    PresetBarPresetMenu browser(nullptr);
    browser.layout(ZUBRect{0, 52, 435, 379});
    browser.valueChanged(kTagPresetGroupSwitch, 1.0);
    browser.valueChanged(kTagPresetColumn, 0.0);
    browser.refresh();
    EXPECT_EQ(browser.getGroup(), 2);
}
