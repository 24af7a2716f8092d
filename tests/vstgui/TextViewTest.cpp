/*
 * Tests for the text label and the text edit field on the headless backend. A label shortens its
 * text with a leading or trailing "..." to fit its width without splitting UTF-8 characters,
 * filters style and alignment values, and draws only when its style allows. An edit field takes
 * focus from a click, edits a copy of its text from typed keys, and applies that copy only on
 * Return or loss of focus, reporting to a listener. The helpers measure text the way the checks
 * need, test that a string decodes cleanly, and log listener calls as strings so whole sequences
 * can be compared.
 */
#include "ToolkitTestSupport.h"

#include "FontSystem.h"

using namespace VSTGUI;
using zubtest::OpenFrame;

namespace {

// Width of text in the face resolved for "Arial" with flags 0 at the given size; the truncation
// checks compare it against the 80-pixel view width.
CCoord widthOf(const std::string& text, CCoord size = 12)
{
    return FontSystem::measure(FontSystem::resolve("Arial", 0), size, text.c_str());
}

// Walks the string one code point at a time; nextCodePoint must advance pos for the loop to end. A
// 0xfffd result counts as a broken sequence, and an empty string is valid.
bool validUtf8(const std::string& s)
{
    size_t pos = 0;
    while (pos < s.size())
        if (FontSystem::nextCodePoint(s, pos) == 0xfffd)
            return false;
    return true;
}

// Logs each listener call as one string. valueChanged adds the label text only when the control is
// a CTextLabel, and the value cast to int, e.g. "value 3 Keeps 0".
struct Listener : IControlListener
{
    void valueChanged(CControl* c) override
    {
        auto* label = dynamic_cast<CTextLabel*>(c);
        log.push_back("value " + std::to_string(c->getTag()) + (label ? " " + label->getText() : "") + " " +
                      std::to_string(int(c->getValue())));
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    std::vector<std::string> log;
};

} // namespace

TEST(TextLabelTest, ShortensTextToFitWhenAModeIsOn)
{
    const std::string text = "A rather long preset name";
    auto label = makeOwned<CTextLabel>(CRect(0, 0, 80, 20), text.c_str());
    EXPECT_FALSE(label->isTruncated()) << "no truncation by default";
    EXPECT_EQ(label->getDrawnText(), text);

    // Tail mode keeps the longest start of the text that still fits 80 pixels once "..." is
    // appended.
    label->setTextTruncateMode(CTextLabel::kTruncateTail);
    ASSERT_TRUE(label->isTruncated());
    const std::string tail = label->getTruncatedText();
    EXPECT_EQ(tail.substr(tail.size() - 3), "...");
    // The shown part, without its three dots, must equal the text's first tail.size() - 3 bytes.
    EXPECT_EQ(text.compare(0, tail.size() - 3, tail, 0, tail.size() - 3), 0);
    EXPECT_LE(widthOf(tail), 80);
    // Keeping one more byte (tail.size() - 2) plus "..." must overflow 80 pixels, which proves no
    // longer start would fit.
    EXPECT_GT(widthOf(text.substr(0, tail.size() - 2) + "..."), 80) << "the longest start that fits";

    label->setTextTruncateMode(CTextLabel::kTruncateHead);
    const std::string head = label->getTruncatedText();
    EXPECT_EQ(head.substr(0, 3), "...");
    // Head mode keeps the end instead: what follows the leading "..." must equal the same number
    // of bytes from the text's end.
    EXPECT_EQ(text.substr(text.size() - (head.size() - 3)), head.substr(3));
    EXPECT_LE(widthOf(head), 80);

    // Widening the view or a smaller font lets the text fit again.
    label->setViewSize(CRect(0, 0, 400, 20));
    EXPECT_FALSE(label->isTruncated());
    label->setViewSize(CRect(0, 0, 80, 20));
    EXPECT_TRUE(label->isTruncated());
    // A 4-point font makes the whole text narrow enough for 80 pixels again.
    CFontDesc tiny("Arial", 4);
    label->setFont(&tiny);
    EXPECT_FALSE(label->isTruncated());

    // Too narrow for even "...": nothing is drawn.
    label->setFont(getDefaultFont());
    // At 3 pixels even "..." does not fit, so the label still reports truncation but draws the
    // empty string.
    label->setViewSize(CRect(0, 0, 3, 20));
    EXPECT_TRUE(label->isTruncated());
    EXPECT_EQ(label->getDrawnText(), "");
}

TEST(TextLabelTest, ShorteningNeverSplitsACharacter)
{
    const std::string text =
        "\xc3\x84\xc3\x96\xc3\x9c \xe2\x82\xac\xe2\x82\xac \xf0\x9f\x8e\xb8 \xc3\xa4\xc3\xb6\xc3\xbc";
    // Widths 10, 13, … 88 in both modes move the cut across many byte offsets in the multi-byte
    // text; a cut inside a character would decode as 0xfffd.
    for (CCoord width = 10; width < 90; width += 3) {
        for (bool head : {false, true}) {
            const std::string cut = truncateText(text, getDefaultFont(), 12, width, head);
            EXPECT_TRUE(validUtf8(cut)) << width << (head ? " head" : " tail");
        }
    }
}

TEST(TextLabelTest, StyleAlignmentAndValue)
{
    auto label = makeOwned<CTextLabel>(CRect(0, 0, 50, 20), "x", nullptr, kToolkitStyleBit | kNoTextStyle);
    label->setStyle(kNoDrawStyle);
    // setStyle keeps whether kToolkitStyleBit was given at construction and replaces the other
    // bits, so the second label cannot gain that bit through setStyle.
    EXPECT_EQ(label->getStyle(), kNoDrawStyle | kToolkitStyleBit) << "0x80 keeps its state";
    auto plain = makeOwned<CTextLabel>(CRect(0, 0, 50, 20));
    plain->setStyle(kToolkitStyleBit | kCheckStyle);
    EXPECT_EQ(plain->getStyle(), kCheckStyle);

    EXPECT_EQ(plain->getHoriAlign(), kCenterText);
    // 5 matches no known alignment, so the previous alignment stays.
    plain->setHoriAlign(5);
    EXPECT_EQ(plain->getHoriAlign(), kCenterText) << "unknown alignments are ignored";
    plain->setHoriAlign(kRightText);
    EXPECT_EQ(plain->getHoriAlign(), kRightText);

    // A value above the range is clamped: 1.7 reads back as 1.
    plain->setValue(1.7f);
    EXPECT_EQ(plain->getValue(), 1.f);
    // A null text is stored as the empty string.
    plain->setText(nullptr);
    EXPECT_EQ(plain->getText(), "");
}

TEST(TextLabelTest, DrawsTextAlignedWithoutStyleBitsThatHideIt)
{
    OpenFrame f(200, 60);
    auto* label = new CTextLabel(CRect(0, 0, 200, 30), "MMM");
    label->setBackColor(kTransparentCColor);
    label->setHoriAlign(kRightText);
    f.frame->addView(label);
    f.window->redraw();
    // Records the leftmost and rightmost columns with alpha above 64 over the label's 30 rows;
    // right alignment must put ink at 196 or beyond and none at or left of 150.
    int inkLeft = 1000, inkRight = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            if (f.window->getPixel(x, y).alpha > 64) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    EXPECT_GE(inkRight, 196);
    EXPECT_GT(inkLeft, 150);

    // After kNoTextStyle the idle pass must lead to a redraw in which the right part of the middle
    // row is fully clear.
    label->setStyle(kNoTextStyle);
    f.frame->idle();
    EXPECT_EQ(f.window->redraw(), 1);
    for (int x = 150; x < 200; ++x)
        ASSERT_EQ(f.window->getPixel(x, 15).alpha, 0) << x;
}

TEST(TextEditTest, ClickTypeAndConfirm)
{
    Listener listener;
    OpenFrame f(200, 60);
    auto* field = new CTextEdit(CRect(0, 0, 100, 20), &listener, 7, "Old");
    f.frame->addView(field);

    // A right-button press is not taken; a left press is, and after release the field holds focus
    // and is editing. A further press on the focused field is passed on.
    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10), kRButton), kMouseEventNotHandled);
    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10)), kMouseEventHandledNoMoreEvents);
    f.window->mouseUp(CPoint(10, 10));
    ASSERT_EQ(f.frame->getFocusView(), field);
    EXPECT_TRUE(field->isEditingText());
    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10)), kMouseEventNotHandled) << "already the focus view";

    // Backspace removes the final "d", then "d", a space and one more character are typed; Left
    // moves before that character, so the second Backspace removes the space.
    f.window->keyDown({0, kVirtualKeyBack, 0});
    f.window->typeText("d \xc3\xa9");
    f.window->keyDown({0, kVirtualKeyLeft, 0});
    f.window->keyDown({0, kVirtualKeyBack, 0});
    EXPECT_EQ(field->getEditText(), "Old\xc3\xa9");
    EXPECT_EQ(field->getText(), "Old") << "unchanged until confirmed";
    // A key with kControl returns -1 and inserts nothing.
    EXPECT_EQ(f.window->keyDown({'x', kVirtualKeyNone, kControl}), -1) << "shortcuts are not typed";

    // Return applies the edit text, ends editing, clears focus and sends one valueChanged with tag
    // 7 and value 0.
    EXPECT_EQ(f.window->keyDown({0, kVirtualKeyReturn, 0}), 1);
    EXPECT_EQ(field->getText(), "Old\xc3\xa9");
    EXPECT_FALSE(field->isEditingText());
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_EQ(listener.log, std::vector<std::string>({"value 7 Old\xc3\xa9 0"}));
    // With no focus view a key press returns -1.
    EXPECT_EQ(f.window->keyDown({'z', kVirtualKeyNone, 0}), -1) << "no focus view";
}

TEST(TextEditTest, EscapeCancelsAndClickingElsewhereConfirmsAChange)
{
    Listener listener;
    OpenFrame f(200, 60);
    auto* field = new CTextEdit(CRect(0, 0, 100, 20), &listener, 3, "Keep");
    f.frame->addView(field);
    f.frame->addView(new zubtest::ProbeView(CRect(100, 0, 200, 20)));

    // Setting focus directly starts text editing without a click.
    f.frame->setFocusView(field);
    field->beginEdit(); // an edit opened by the caller is closed when editing ends
    f.window->typeText("!");
    // Escape drops the typed text; the log holds only the caller's begin and the matching end,
    // with no value notice.
    f.window->keyDown({0, kVirtualKeyEscape, 0});
    EXPECT_EQ(field->getText(), "Keep");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(listener.log, std::vector<std::string>({"begin", "end"}));

    listener.log.clear();
    f.frame->setFocusView(field);
    f.window->typeText("s");
    // A click on the probe view takes focus away and applies the changed text, sending one notice
    // that carries it.
    f.window->click(CPoint(150, 10));
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_EQ(field->getText(), "Keeps");
    EXPECT_EQ(listener.log, std::vector<std::string>({"value 3 Keeps 0"}));

    // Unchanged text lost focus: no notice.
    listener.log.clear();
    f.frame->setFocusView(field);
    f.frame->setFocusView(nullptr);
    EXPECT_TRUE(listener.log.empty());
}

TEST(TextEditTest, DoubleClickStyleNeedsADoubleClick)
{
    OpenFrame f(200, 60);
    auto* field = new CTextEdit(CRect(0, 0, 100, 20), nullptr, 1, "x", nullptr, kDoubleClickStyle);
    f.frame->addView(field);
    // With kDoubleClickStyle a single press is refused and leaves focus empty; only a double click
    // starts editing.
    EXPECT_EQ(f.window->mouseDown(CPoint(5, 5)), kMouseEventNotHandled);
    f.window->mouseUp(CPoint(5, 5));
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_EQ(f.window->doubleClick(CPoint(5, 5)), kMouseEventHandledNoMoreEvents);
    EXPECT_EQ(f.frame->getFocusView(), field);
}

TEST(TextEditTest, RemovingTheFocusViewEndsEditing)
{
    OpenFrame f(200, 60);
    auto* field = new CTextEdit(CRect(0, 0, 100, 20), nullptr, 1, "x");
    // remember keeps the field alive after removeView drops the frame's reference, so it can still
    // be queried; forget at the end releases it.
    field->remember();
    f.frame->addView(field);
    f.frame->setFocusView(field);
    f.frame->removeView(field);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_FALSE(field->isEditingText());
    EXPECT_EQ(f.window->keyDown({'a', kVirtualKeyNone, 0}), -1);
    field->forget();
}
