// The framework's own pop-up list: its layout and selection, where its owner shows it, the
// clicks that close it, and the life of its containers over many window openings.

#include "GuiFakes.h"
#include "RecordingDrawContext.h"
#include "TestWindow.h"
#include "ZUBCustomizableOptionMenu.h"
#include "ZUBGuiGlobals.h"

#include <gtest/gtest.h>

#include <string>

using namespace zubtest;
using namespace VSTGUI;

namespace {

constexpr uint32_t kLeft = kZUBLeftButton;

// The test window's pointer is the headless window's, so a handler finds its corner as in a
// real window.
class PointerWindow : public TestWindow
{
public:
    ZUBPoint getMousePosition() override
    {
        CPoint where;
        if (getZUBFrame() && getZUBFrame()->getCurrentMouseLocation(where))
            return ZUBPoint{where.x, where.y};
        return ZUBPoint{};
    }
};

// Lists and handlers that count themselves, to see that each goes exactly once.
struct Counts
{
    static inline int lists = 0;
    static inline int handlers = 0;
};

class CountedList : public ZUBCustomizableOptionMenu
{
public:
    CountedList(const ZUBRect& rect, int32_t tag) : ZUBCustomizableOptionMenu(rect, tag) { ++Counts::lists; }
    ~CountedList() override { --Counts::lists; }
};

class CountedHandler : public ZUBCustomizableOptionMenuPackageHandler
{
public:
    explicit CountedHandler(const ZUBRect& rect) : ZUBCustomizableOptionMenuPackageHandler(rect)
    {
        ++Counts::handlers;
    }
    ~CountedHandler() override { --Counts::handlers; }
    ZUBCustomizableOptionMenu* createMenu() override { return new CountedList(listRect, tag); }
};

// A handler at (100, 10)-(160, 30) in a container over the whole window, with eleven entries.
struct MenuWindow
{
    explicit MenuWindow(int32_t placement = ZUBCustomizableOptionMenuPackageHandler::kPlacementBelowLeft)
    {
        EXPECT_TRUE(window.open());
        container = window.createContainer(ZUBRect{0, 0, 435, 327});
        window.addViewContainer(container);
        handler = new CountedHandler(ZUBRect{100, 10, 160, 30});
        handler->setPlacementCode(placement);
        container->addControl(handler);
        list = handler->getMenu();
        for (int i = 0; i < 11; ++i)
            list->addEntry(("entry " + std::to_string(i)).c_str(), i);
    }
    bool listShown() { return window.hasViewContainer(handler->getCatcherContainer()); }
    HeadlessWindow* w() { return window.window(); }

    PointerWindow window;
    Quendra::CZUBViewContainerWrapper* container = nullptr;
    CountedHandler* handler = nullptr;
    ZUBCustomizableOptionMenu* list = nullptr;
};

} // namespace

TEST(OptionMenu, ElevenEntriesMakeA200By228List)
{
    MenuWindow m;
    ZUBCustomizableOptionMenu* list = m.list;
    EXPECT_EQ(list->getEntry(0).rect, (ZUBRect{4, 4, 196, 24}));
    EXPECT_EQ(list->getEntry(10).rect, (ZUBRect{4, 204, 196, 224}));
    EXPECT_TRUE(list->isLayoutPending());

    m.w()->click(CPoint(110, 20));
    EXPECT_TRUE(m.handler->isOpen());
    EXPECT_TRUE(m.listShown());
    EXPECT_EQ(list->getViewRect(), (ZUBRect{0, 0, 200, 228}));
    EXPECT_FALSE(list->isLayoutPending());
    // Below the handler, left-aligned, one pixel away.
    EXPECT_EQ(m.handler->getPopupContainer()->getViewSize(), (ZUBRect{100, 31, 300, 259}));
}

TEST(OptionMenu, SetValueSelectsTheRoundedEntry)
{
    ZUBCustomizableOptionMenu list(ZUBRect{0, 0, 200, 340}, 48);
    for (int i = 0; i < 11; ++i)
        list.addEntry("x", i);
    struct Case
    {
        double value;
        int32_t selected;
    };
    for (const Case c : {Case{1.0, 10}, Case{0.04, 0}, Case{0.05, 1}, Case{0.5, 5}, Case{0.0, 0},
                         Case{-0.1, 0}, Case{-0.2, -1}, Case{1.06, -1}, Case{1e300, -1}, Case{-1e300, -1}}) {
        list.setHovered(3);
        list.setValue(c.value);
        EXPECT_EQ(list.getSelected(), c.selected) << c.value;
        EXPECT_EQ(list.getHovered(), -1) << c.value;
    }
    ZUBCustomizableOptionMenu empty(ZUBRect{0, 0, 200, 340}, 48);
    empty.setValue(1.0);
    EXPECT_EQ(empty.getSelected(), -1);
}

TEST(OptionMenu, PlacementCodesPutTheListAboveOrBelowWithCatchersAround)
{
    struct Case
    {
        int32_t code;
        ZUBRect list;
    };
    // Origin (100, -40), handler height 20, offset (-60, 26); the right-aligned placement lines
    // up with a 200-pixel list from the handler's right edge (handler width 60).
    for (const Case c : {Case{8, ZUBRect{40, 7, 240, 235}}, Case{4, ZUBRect{40, -243, 240, -15}},
                         Case{1, ZUBRect{-100, 7, 100, 235}}}) {
        MenuWindow m(c.code);
        ZUBCustomizableOptionMenuPackageHandler* h = m.handler;
        h->getMenu()->setViewSize(ZUBRect{0, 0, 200, 228});
        h->getMenu()->setLayoutPending(false);
        h->openMenu();
        h->setOrigin(ZUBPoint{100, -40});
        h->setPopupOffset(ZUBPoint{-60, 26});
        h->positionMenu();
        ASSERT_TRUE(h->isOpen()) << c.code;
        const ZUBRect r = c.list;
        EXPECT_EQ(h->getPopupContainer()->getViewSize(), r) << c.code;
        const ZUBRect catchers[4] = {
            ZUBRect{0, 0, r.left - 1, r.bottom},
            normaliseRect(ZUBRect{r.left, 0, 1920, r.top - 1}),
            ZUBRect{r.right + 1, r.top, 1920, 1080},
            ZUBRect{0, r.bottom + 1, r.right, 1080},
        };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(h->getCatcher(i)->getViewRect(), catchers[i]) << c.code << " catcher " << i;
        h->positionMenu(); // while open: nothing
        EXPECT_EQ(h->getPopupContainer()->getViewSize(), r);
    }
}

TEST(OptionMenu, ClicksSelectOrCloseWithoutChangingTheSelection)
{
    MenuWindow m;
    auto& reports = m.window.valueChanges;
    // The list lies at (100, 31): entry i spans y 35 + 20 i to 55 + 20 i in the window.
    m.w()->click(CPoint(110, 20));
    ASSERT_TRUE(m.listShown());
    m.w()->click(CPoint(150, 35 + 3 * 20 + 10));
    EXPECT_FALSE(m.listShown());
    EXPECT_FALSE(m.handler->isOpen());
    EXPECT_EQ(m.list->getSelected(), 3);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 48);
    EXPECT_NEAR(reports[0].second, 0.3, 1e-6);

    struct Case
    {
        const char* what;
        CPoint where;
        CButtonState buttons;
        bool closes;
    };
    for (const Case c : {
             Case{"the list's margin", CPoint(102, 33), kLButton, true},
             Case{"a catcher right of the list", CPoint(400, 300), kLButton, true},
             Case{"a catcher left of the list", CPoint(20, 200), kLButton, true},
             Case{"a catcher below the list", CPoint(150, 300), kLButton, true},
             Case{"a right click on a catcher", CPoint(400, 300), kRButton, false},
         }) {
        if (!m.listShown())
            m.w()->click(CPoint(110, 20));
        ASSERT_TRUE(m.listShown()) << c.what;
        reports.clear();
        m.w()->click(c.where, c.buttons);
        EXPECT_EQ(m.listShown(), !c.closes) << c.what;
        EXPECT_EQ(m.list->getSelected(), 3) << c.what;
        if (c.closes) {
            // Closed without a new choice: the old value is reported again.
            ASSERT_EQ(reports.size(), 1u) << c.what;
            EXPECT_NEAR(reports[0].second, 0.3, 1e-6) << c.what;
        }
    }
    // A second press on the handler closes the list without a report; a right click does nothing.
    m.w()->click(CPoint(400, 300)); // closes
    ASSERT_FALSE(m.listShown());
    m.w()->click(CPoint(110, 20), kRButton);
    EXPECT_FALSE(m.listShown());
    m.w()->click(CPoint(110, 20));
    ASSERT_TRUE(m.listShown());
    reports.clear();
    EXPECT_EQ(m.handler->onMouseDown(ZUBPoint{110, 20}, kLeft), kZUBMouseHandled);
    EXPECT_FALSE(m.listShown());
    EXPECT_TRUE(reports.empty());
}

TEST(OptionMenu, TagsPassBetweenHandlerListAndCatchers)
{
    MenuWindow m;
    m.w()->click(CPoint(110, 20));
    m.handler->setTag(5);
    EXPECT_EQ(m.list->getTag(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.handler->getCatcher(i)->getTag(), 5);
    m.list->setTag(7);
    EXPECT_EQ(m.handler->getTag(), 7);
    m.handler->setValue(1.0);
    EXPECT_EQ(m.list->getSelected(), 10);
}

TEST(OptionMenu, DrawsEntriesSelectionHoverAndCaption)
{
    ZUBCustomizableOptionMenu* list = new ZUBCustomizableOptionMenu(ZUBRect{0, 0, 200, 340}, 48);
    FakeView listView(list);
    list->addEntry("one", 1);
    list->addEntry("two", 2);
    list->setValue(1.0);
    list->onMouseMoved(ZUBPoint{50, 10}, 0);
    EXPECT_EQ(list->getHovered(), 0);
    RecordingDrawContext c;
    list->draw(&c);
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"one", "two", "two"}));
    EXPECT_EQ(c.of("text")[0].rect, (ZUBRect{9, 3, 201, 23})); // moved by (5, -1)
    EXPECT_EQ(c.of("text")[2].font, makeZUBColour(0xf5f6f9ff));
    const auto boxes = c.of("polygon");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].fill, makeZUBColour(0x32588dff)); // the selected entry
    EXPECT_EQ(boxes[0].style, kZUBDrawFilled);
    EXPECT_EQ(boxes[1].style, kZUBDrawStroked); // the hovered one
    list->onMouseMoved(ZUBPoint{50, 300}, 0);   // in the list rectangle, on no entry
    EXPECT_EQ(list->getHovered(), -1);

    // The handler's caption is the selected entry's text.
    auto* handler = new ZUBCustomizableOptionMenuPackageHandler(ZUBRect{0, 0, 60, 20});
    FakeView handlerView(handler);
    RecordingDrawContext h;
    handler->draw(&h);
    EXPECT_TRUE(h.texts().empty());
    handler->getMenu()->addEntry("150%", 150);
    handler->setValue(1.0);
    handler->draw(&h);
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"150%"}));
    EXPECT_EQ(h.of("text")[0].fontObject, gFontMenuButton);
    EXPECT_EQ(h.of("line").size(), 6u);
}

TEST(OptionMenu, AnEntrysTextIsCutAt63Characters)
{
    // What the list draws and what its handler shows as the caption, for texts around the limit.
    struct Case
    {
        std::string text;
        std::string shown;
    };
    const std::string e = "\xC3\xA9"; // two bytes, one character
    const Case cases[] = {
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'b'), std::string(63, 'b')},
        {std::string(200, 'c'), std::string(63, 'c')},
        {"", ""},
        // Counted in bytes: a character of two that does not fit is left out whole.
        {std::string(62, 'd') + e + "d", std::string(62, 'd')},
        {std::string(61, 'f') + e + "f", std::string(61, 'f') + e},
    };
    for (const Case& c : cases) {
        auto* handler = new ZUBCustomizableOptionMenuPackageHandler(ZUBRect{0, 0, 60, 20});
        FakeView handlerView(handler);
        ZUBCustomizableOptionMenu* list = handler->getMenu(); // the handler's until it has a view
        list->addEntry(c.text.c_str(), 7);
        handler->setValue(1.0); // selects it: the caption
        RecordingDrawContext drawn;
        list->draw(&drawn);
        ASSERT_FALSE(drawn.texts().empty());
        EXPECT_EQ(drawn.texts()[0], c.shown) << c.text.size() << " bytes";
        RecordingDrawContext caption;
        handler->draw(&caption);
        EXPECT_EQ(caption.texts(), (std::vector<std::string>{c.shown})) << c.text.size() << " bytes";
    }
}

TEST(OptionMenu, OpenAndCloseCyclesReleaseEveryContainerAndControlOnce)
{
    for (int cycle = 0; cycle < 30; ++cycle) {
        {
            MenuWindow m;
            if (cycle % 3 != 0)
                m.w()->click(CPoint(110, 20)); // shown
            if (cycle % 3 == 2)
                m.w()->click(CPoint(400, 300)); // shown, then closed again
            m.window.close(cycle % 2 == 0);
            // The handler went with the window's views and deleted its two container wrappers:
            // only the test's own container is left.
            ASSERT_EQ(m.window.getTracker().getContainerCount(), 1u) << cycle;
        }
        ASSERT_EQ(Counts::lists, 0) << cycle;
        ASSERT_EQ(Counts::handlers, 0) << cycle;
    }
    // A list that never reached a window goes with its handler.
    {
        CountedHandler lone(ZUBRect{0, 0, 10, 10});
        lone.getMenu()->addEntry("a", 1);
        lone.openMenu(); // no window: nothing
        EXPECT_EQ(lone.getPopupContainer(), nullptr);
    }
    EXPECT_EQ(Counts::lists, 0);
}
