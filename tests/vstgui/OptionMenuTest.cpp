/*
 * Tests for COptionMenu covering where entries are inserted, separators and title entries, the
 * current entry, removal, and pop-ups answered by a scripted headless choice.
 * Headless::queuePopupChoice and Headless::queuePopupCancel set each answer before popup is
 * called, and Headless::popups records what was shown. Listener turns every control and
 * option-menu notice into a string, so the order of notices can be compared as one vector.
 * popupAnswer reduces one popup call to a word.
 */
#include "ToolkitTestSupport.h"

using namespace VSTGUI;
using zubtest::OpenFrame;

namespace {

// Titles in index order, so a whole menu can be compared with one vector.
std::vector<std::string> titlesOf(const COptionMenu& menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        titles.emplace_back(menu.getEntry(i)->getTitle());
    return titles;
}

struct Listener : IControlListener, IOptionMenuListener
{
    void valueChanged(CControl* c) override
    {
        log.push_back("value " + std::to_string(c->getTag()) + " " + std::to_string(int(c->getValue())));
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    // Reads entry 0, so every menu given this listener needs at least one entry. It also notes
    // whether the menu already reports itself open.
    void onOptionMenuPrePopup(COptionMenu* menu) override
    {
        log.push_back(std::string("pre ") + (menu->isPopupOpen() ? "open " : "closed ") +
                      menu->getEntry(0)->getTitle());
    }
    void onOptionMenuPostPopup(COptionMenu*) override { log.push_back("post"); }
    std::vector<std::string> log;
};

} // namespace

TEST(OptionMenuTest, EntriesAreInsertedAtAnIndexOrAppended)
{
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("a");
    menu->addEntry("b");
    menu->addEntry("c");
    // Traced insertions: a,b,c then x (7 > count) gives a,b,c,x; y at 3 gives a,b,c,y,x; z at 0
    // puts z first; w (negative) is appended.
    menu->addEntry("x", 7); // beyond the count: appended
    menu->addEntry("y", 3); // before "x"
    menu->addEntry("z", 0);
    menu->addEntry("w", -5); // negative: appended
    EXPECT_EQ(titlesOf(*menu), std::vector<std::string>({"z", "a", "b", "c", "y", "x", "w"}));
    // The maximum is the entry count minus one: 7 entries give 6.
    EXPECT_EQ(menu->getMax(), 6.f);
    EXPECT_EQ(menu->addEntry(static_cast<CMenuItem*>(nullptr)), nullptr);
}

TEST(OptionMenuTest, SeparatorsTitlesAndTheCurrentEntry)
{
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("a");
    // The title "-" alone makes a separator, as the check on entry 1 shows.
    menu->addEntry("-");
    menu->addEntry("Heading", -1, CMenuItem::kTitle);
    menu->addSeparator();
    menu->addEntry("b");
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    EXPECT_TRUE(menu->getEntry(2)->isTitle());
    EXPECT_TRUE(menu->getEntry(3)->isSeparator());
    EXPECT_FALSE(menu->getEntry(4)->isSeparator());

    EXPECT_TRUE(menu->setCurrent(4));
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    EXPECT_EQ(menu->getValue(), 4.f);
    EXPECT_FALSE(menu->setCurrent(1)) << "a separator never becomes current";
    EXPECT_FALSE(menu->setCurrent(5));
    EXPECT_FALSE(menu->setCurrent(-1));
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    EXPECT_EQ(menu->getValue(), 4.f);

    // The value may point at a separator while the current entry stays.
    menu->setValue(1.f);
    EXPECT_EQ(menu->getValue(), 1.f);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    // 17 is past the last index, 4, so the value is clamped to 4.
    menu->setValue(17.f);
    EXPECT_EQ(menu->getValue(), 4.f) << "clamped to the last entry";
}

TEST(OptionMenuTest, RemovingEntries)
{
    auto menu = makeOwned<COptionMenu>();
    for (const char* t : {"a", "b", "c"})
        menu->addEntry(t);
    menu->setCurrent(2);
    EXPECT_FALSE(menu->removeEntry(3));
    EXPECT_FALSE(menu->removeEntry(-1));
    EXPECT_EQ(menu->getNbEntries(), 3);
    EXPECT_TRUE(menu->removeEntry(0));
    EXPECT_EQ(titlesOf(*menu), std::vector<std::string>({"b", "c"}));
    // Removing index 0 shifts "c" down to index 1, but the current index is reset to -1 instead of
    // following it.
    EXPECT_EQ(menu->getCurrentIndex(), -1) << "index 2 no longer exists";
    EXPECT_LE(menu->getValue(), 1.f);
    EXPECT_TRUE(menu->removeAllEntry());
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getEntry(0), nullptr);
}

// What one pop-up of menu answered through its callback.
std::string popupAnswer(COptionMenu* menu)
{
    // "pending" would survive only if the callback ran after popup returned.
    std::string answer = "pending";
    if (!menu->popup([&](COptionMenu* m, bool chosen) {
            EXPECT_EQ(m, menu);
            answer = chosen ? "chosen" : "cancelled";
        }))
        return "not opened";
    return answer;
}

TEST(OptionMenuTest, PopupReportsTheScriptedChoice)
{
    Listener listener;
    OpenFrame f(200, 200);
    f.frame->setZoom(2.0);
    auto* menu = new COptionMenu(CRect(10, 20, 60, 40), &listener, 42);
    menu->registerOptionMenuListener(&listener);
    for (const char* t : {"a", "-", "b", "c"})
        menu->addEntry(t);
    menu->setNbItemsPerColumn(32);
    f.frame->addView(menu);

    // Index 2 is "b" in a, -, b, c, because the separator counts as an index.
    Headless::queuePopupChoice(2);
    EXPECT_EQ(popupAnswer(menu), "chosen") << "answered through the callback before popup returns";
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getValue(), 2.f);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_EQ(menu->getLastResult(), 2);
    // The pre-popup notice already sees the menu as open. begin, value and end follow, and post
    // comes last.
    EXPECT_EQ(listener.log, std::vector<std::string>({"pre open a", "begin", "value 42 2", "end", "post"}));
    ASSERT_EQ(Headless::popups().size(), 1u);
    const Headless::PopupRecord& record = Headless::popups().back();
    EXPECT_EQ(record.titles, std::vector<std::string>({"a", "-", "b", "c"}));
    EXPECT_EQ(record.flags[1] & CMenuItem::kSeparator, CMenuItem::kSeparator);
    EXPECT_EQ(record.itemsPerColumn, 32);
    // The control's bottom-left corner (10, 40) at zoom 2 gives (20, 80).
    EXPECT_EQ(record.where, CPoint(20, 80)) << "below the control, in window pixels";

    // Cancelled, or a choice that cannot be made (separator, out of range): no notice.
    listener.log.clear();
    Headless::queuePopupCancel();
    Headless::queuePopupChoice(1);
    Headless::queuePopupChoice(9);
    // There are three scripted answers (cancel, separator 1, out-of-range 9), plus a fourth call
    // with nothing queued, so four cancels.
    for (int i = 0; i < 4; ++i) // the last one finds nothing queued: cancelled too
        EXPECT_EQ(popupAnswer(menu), "cancelled");
    EXPECT_EQ(menu->getValue(), 2.f);
    // After a cancel the last result is -1, while the value keeps the earlier choice.
    EXPECT_EQ(menu->getLastResult(), -1);
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back("pre open a");
        expected.push_back("post");
    }
    EXPECT_EQ(listener.log, expected);
}

TEST(OptionMenuTest, SubMenusAreAskedFirstAndChosenByPath)
{
    Listener outer, inner;
    OpenFrame f(200, 200);
    auto* menu = new COptionMenu(CRect(0, 0, 50, 20), &outer, 1, nullptr, kPopupStyle);
    menu->registerOptionMenuListener(&outer);
    auto* sub = new COptionMenu(CRect(), &inner, 2);
    sub->registerOptionMenuListener(&inner);
    sub->addEntry("s0");
    sub->addEntry("s1");
    menu->addEntry("m0");
    menu->addEntry(sub, "More");
    sub->forget(); // the entry holds it
    f.frame->addView(menu);

    // The path chooses entry 1 ("More") of the outer menu, then entry 1 ("s1") of the sub-menu.
    // The sub-menu's listener gets the value notices under tag 2, and the outer one only gets pre
    // and post.
    Headless::queuePopupChoice(std::vector<int32_t>{1, 1});
    EXPECT_EQ(popupAnswer(menu), "chosen");
    EXPECT_EQ(inner.log, std::vector<std::string>({"pre closed s0", "begin", "value 2 1", "end"}));
    EXPECT_EQ(outer.log, std::vector<std::string>({"pre open m0", "post"}));
    // With kPopupStyle the pop-up is placed at the control's top-left corner, here (0, 0).
    EXPECT_EQ(Headless::popups().back().where, CPoint(0, 0)) << "pop-up style: over the control";

    // The entry that holds a sub-menu cannot be chosen itself.
    Headless::queuePopupChoice(1);
    EXPECT_EQ(popupAnswer(menu), "cancelled");
}

TEST(OptionMenuTest, PopsUpOnALeftClickOnlyInAnOpenFrame)
{
    auto detached = makeOwned<COptionMenu>(CRect(0, 0, 10, 10));
    detached->addEntry("a");
    Headless::queuePopupChoice(0);
    // A menu outside an open frame does not open. reset drops the choice it left queued.
    EXPECT_EQ(popupAnswer(detached.get()), "not opened");
    Headless::reset();

    Listener listener;
    OpenFrame f(100, 100);
    auto* menu = new COptionMenu(CRect(0, 0, 50, 20), &listener, 5);
    menu->addEntry("a");
    menu->addEntry("b");
    f.frame->addView(menu);
    Headless::queuePopupChoice(1);
    // A right click is not handled and shows no pop-up, so the queued choice waits for the left
    // click.
    EXPECT_EQ(f.window->mouseDown(CPoint(5, 5), kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(Headless::popups().empty());
    EXPECT_EQ(f.window->mouseDown(CPoint(5, 5)), kMouseEventHandledNoMoreEvents);
    EXPECT_EQ(menu->getCurrentIndex(), 1);
}
