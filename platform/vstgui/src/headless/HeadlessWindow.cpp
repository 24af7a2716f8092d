/*
 * Provides an offscreen platform frame that draws into an in-memory image and is driven by calls
 * instead of a display. Invalidated rectangles gather in pending and each redraw pass paints their
 * bounding box; mouse, wheel and key calls are passed straight to the frame callback, with the
 * last mouse position remembered. Popup menus and file selectors never show: they take the next
 * answer queued in one process-wide Script and leave a record for inspection, and a file selector
 * can be held open until it is answered, cancelled or its window goes. Backend::createFrame picks
 * this frame when headless is asked for or forced.
 */
#include "vstgui/Headless.h"

#include "../FontSystem.h"
#include "../PlatformBackend.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/CVSTGUITimer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace VSTGUI {

namespace {

// State shared by every headless window: answers are consumed from the front, one per popup or
// selector, and a record is appended for each.
struct Script
{
    bool forced = false;
    // Each answer is a path of item indices; an empty one is a cancel, and with no answer queued
    // the record keeps its default choice.
    std::deque<std::vector<int32_t>> popupAnswers;
    std::vector<Headless::PopupRecord> popups;
    // An answer: confirmed with paths, cancelled, or held open.
    struct FileAnswer
    {
        enum Kind
        {
            confirm,
            cancel,
            hold
        } kind;
        std::vector<std::string> paths;
    };
    std::deque<FileAnswer> fileAnswers;
    std::vector<Headless::FileSelectorRecord> fileSelectors;
    // answerHeldFileSelection answers the front one; a window removes itself when its dialog is
    // answered or it goes.
    std::vector<HeadlessWindow*> holding; // windows with a dialog kept open, oldest first
};

Script& script()
{
    // Built on first use, so it exists before any window or scripting call needs it.
    static Script s;
    return s;
}

// Whole pixels, 0 to the largest side an X window can have (the image refuses far less).
CCoord windowSide(CCoord v)
{
    constexpr CCoord kLargestSide = 65535;
    // NaN or infinite sizes give 0; otherwise e.g. 800.7 becomes 800, -5 becomes 0 and 70000
    // becomes 65535.
    return std::isfinite(v) ? std::clamp(std::floor(v), CCoord(0), kLargestSide) : 0;
}

CRect windowRect(const CRect& size)
{
    return CRect(0, 0, windowSide(size.getWidth()), windowSide(size.getHeight()));
}

} // namespace

// --- HeadlessWindow ---

HeadlessWindow::HeadlessWindow(IPlatformFrameCallback* f, const CRect& size) : frame(f)
{
    // Makes the image and marks all of it invalid; if the image cannot be made, image stays null
    // and the window draws nothing.
    setSize(size);
}

HeadlessWindow::~HeadlessWindow()
{
    // Runs a held dialog's callback as cancelled and removes this window from the holding list
    // before it is destroyed.
    cancelPopupsAndDialogs();
}

int32_t HeadlessWindow::redraw()
{
    // Returns the number of passes drawn, 0 or 1.
    if (pending.empty() || !image)
        return 0;
    // One pass draws the bounding box of everything invalid, so each view is drawn at most once
    // per pass; invalidations made meanwhile go to the next pass.
    CRect area;
    for (const CRect& r : pending)
        area.unite(r);
    pending.clear();
    // Drawn at scale 1: window coordinates are image pixels.
    CDrawContext context(image->getSurface(), 1.0);
    frame->platformDrawRect(&context, area);
    context.endDraw();
    ++redrawCount;
    return 1;
}

CRect HeadlessWindow::getPendingRect() const
{
    // The same union redraw would draw, without clearing pending.
    CRect area;
    for (const CRect& r : pending)
        area.unite(r);
    return area;
}

CColor HeadlessWindow::getPixel(int32_t x, int32_t y) const
{
    return image ? image->getPixel(x, y) : kTransparentCColor;
}

bool HeadlessWindow::writePNG(const char* path) const
{
    return image && image->writePNG(path);
}

bool HeadlessWindow::writePNG(CPlatformBitmap::WriteFunction write, void* closure) const
{
    return image && image->writePNG(write, closure);
}

CMouseEventResult HeadlessWindow::mouseDown(const CPoint& where, CButtonState buttons)
{
    mousePosition = where;
    mouseKnown = true;
    // A press or move keeps buttons and modifiers; a release keeps only the modifiers, since no
    // button is down afterwards.
    systemButtons = buttons & (kMouseButtonBits | kModifierBits);
    return frame->platformOnMouseDown(where, buttons);
}

CMouseEventResult HeadlessWindow::mouseUp(const CPoint& where, CButtonState buttons)
{
    mousePosition = where;
    mouseKnown = true;
    systemButtons = buttons & kModifierBits;
    return frame->platformOnMouseUp(where, buttons);
}

CMouseEventResult HeadlessWindow::mouseMoved(const CPoint& where, CButtonState buttons)
{
    mousePosition = where;
    mouseKnown = true;
    systemButtons = buttons & (kMouseButtonBits | kModifierBits);
    return frame->platformOnMouseMoved(where, buttons);
}

CMouseEventResult HeadlessWindow::click(const CPoint& where, CButtonState buttons)
{
    // The result of the press is returned; the release's is dropped.
    const CMouseEventResult result = mouseDown(where, buttons);
    mouseUp(where, buttons);
    return result;
}

CMouseEventResult HeadlessWindow::doubleClick(const CPoint& where, CButtonState buttons)
{
    click(where, buttons);
    // A full click, then a second press flagged kDoubleClick and its release; the second press's
    // result is returned.
    const CMouseEventResult result = mouseDown(where, CButtonState(buttons.state | kDoubleClick));
    mouseUp(where, buttons);
    return result;
}

CMouseEventResult HeadlessWindow::mouseExited()
{
    systemButtons = 0;
    // Uses the last position given, which is the default point if no mouse call came before.
    return frame->platformOnMouseExited(mousePosition, 0);
}

void HeadlessWindow::mouseCancelled()
{
    frame->platformOnMouseCancelled();
}

bool HeadlessWindow::wheel(const CPoint& where, float distance, CMouseWheelAxis axis, CButtonState buttons)
{
    mousePosition = where;
    mouseKnown = true;
    return frame->platformOnWheel(where, axis, distance, buttons);
}

int32_t HeadlessWindow::keyDown(const KeyCode& key)
{
    return frame->platformOnKeyDown(key);
}

int32_t HeadlessWindow::keyUp(const KeyCode& key)
{
    return frame->platformOnKeyUp(key);
}

void HeadlessWindow::typeText(const char* utf8)
{
    if (!utf8)
        return;
    const std::string text(utf8);
    size_t pos = 0;
    while (pos < text.size()) {
        KeyCode key;
        // nextCodePoint advances pos past one code point, so each character gets its own key down
        // and up with only character set.
        key.character = FontSystem::nextCodePoint(text, pos);
        frame->platformOnKeyDown(key);
        frame->platformOnKeyUp(key);
    }
}

bool HeadlessWindow::getCurrentMousePosition(CPoint& where) const
{
    if (!mouseKnown)
        return false;
    where = mousePosition;
    return true;
}

bool HeadlessWindow::wheelFromHost(const CMouseWheelAxis& axis, float distance)
{
    CPoint where;
    CButtonState buttons;
    // Without a current mouse position from queryMouseNow the wheel is not delivered.
    if (!queryMouseNow(where, buttons))
        return false;
    return frame->platformOnWheel(where, axis, distance, buttons);
}

void HeadlessWindow::showTooltip(const CRect& rect, const char* text)
{
    tooltipRect = rect;
    tooltipText = text ? text : "";
    tooltipVisible = true;
    ++tooltipShowCount;
}

void HeadlessWindow::hideTooltip()
{
    tooltipVisible = false;
}

void HeadlessWindow::invalidRect(const CRect& rect)
{
    if (!image)
        return;
    CRect r = rect;
    r.normalize();
    r.makeIntegral();
    // Clipped to the image, so rects outside it or empty after clipping are dropped.
    r.bound(CRect(0, 0, image->getPixelWidth(), image->getPixelHeight()));
    if (r.isEmpty())
        return;
    // A rect already inside a pending one adds nothing: with (0,0,100,100) pending, (10,10,20,20)
    // is skipped; rects the new one covers are kept.
    for (const CRect& p : pending)
        if (p.left <= r.left && p.top <= r.top && p.right >= r.right && p.bottom >= r.bottom)
            return;
    pending.push_back(r);
}

bool HeadlessWindow::setSize(const CRect& size)
{
    const CRect r = windowRect(size);
    // Same pixel size: image and pending stay as they are.
    if (image && r.getWidth() == image->getPixelWidth() && r.getHeight() == image->getPixelHeight())
        return true;
    SharedPointer<CPlatformBitmap> resized =
        CPlatformBitmap::create(int32_t(r.getWidth()), int32_t(r.getHeight()));
    // An empty size leaves resized null but still succeeds below, leaving the window with no
    // image.
    if (!resized && !r.isEmpty())
        return false; // too large for an image: the window keeps the one it has
    // Old rects refer to the old image; the new one is invalid as a whole instead.
    pending.clear();
    image = resized;
    if (image)
        pending.push_back(CRect(0, 0, image->getPixelWidth(), image->getPixelHeight()));
    return true;
}

CRect HeadlessWindow::getSize() const
{
    return image ? CRect(0, 0, image->getPixelWidth(), image->getPixelHeight()) : CRect();
}

bool HeadlessWindow::popupMenu(COptionMenu* menu, const CPoint& where, PopupMenuCallback done)
{
    Script& s = script();
    Headless::PopupRecord record;
    // Titles and flags are copied so tests can check the menu after it is gone.
    if (menu) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            record.titles.emplace_back(menu->getEntry(i)->getTitle());
            record.flags.push_back(menu->getEntry(i)->getFlags());
        }
        record.currentIndex = menu->getCurrentIndex();
        record.itemsPerColumn = menu->getNbItemsPerColumn();
        record.style = menu->getStyle();
    }
    record.where = where;
    // An answer is consumed for every popup, even one without a menu.
    if (!s.popupAnswers.empty()) {
        record.chosen = s.popupAnswers.front();
        s.popupAnswers.pop_front();
    }
    s.popups.push_back(record);
    // The callback runs before popupMenu returns.
    if (done)
        done(record.chosen);
    return true;
}

bool HeadlessWindow::runFileSelector(const CNewFileSelector& selector, FileSelectorCallback done)
{
    Script& s = script();
    Headless::FileSelectorRecord record;
    record.style = selector.getStyle();
    record.title = selector.getTitle();
    record.initialDirectory = selector.getInitialDirectory();
    record.defaultSaveName = selector.getDefaultSaveName();
    record.extensions = selector.getExtensions();
    record.defaultExtension = selector.getDefaultExtensionIndex();
    record.allowMultiple = selector.getAllowMultiFileSelection();
    // With a dialog already held, no answer is consumed and nothing is recorded.
    if (heldDialog)
        return false; // one dialog per window
    // No queued answer means cancel.
    Script::FileAnswer answer{Script::FileAnswer::cancel, {}};
    if (!s.fileAnswers.empty()) {
        answer = s.fileAnswers.front();
        s.fileAnswers.pop_front();
    }
    record.confirmed = answer.kind == Script::FileAnswer::confirm;
    s.fileSelectors.push_back(record);
    if (answer.kind == Script::FileAnswer::hold) {
        // Stored as a non-empty function even without a callback, since heldDialog being set is
        // what marks the window as holding.
        heldDialog = done ? std::move(done) : [](bool, std::vector<std::string>) {};
        s.holding.push_back(this);
        return true;
    }
    if (done)
        done(record.confirmed, std::move(answer.paths));
    return true;
}

void HeadlessWindow::cancelPopupsAndDialogs()
{
    if (!heldDialog)
        return;
    Script& s = script();
    s.holding.erase(std::remove(s.holding.begin(), s.holding.end(), this), s.holding.end());
    // Moved out and cleared before the call, so the callback can run a new selector on this
    // window.
    FileSelectorCallback done = std::move(heldDialog);
    heldDialog = nullptr;
    done(false, {});
}

bool HeadlessWindow::answerHeldDialog(const std::vector<std::string>& paths)
{
    if (!heldDialog)
        return false;
    Script& s = script();
    s.holding.erase(std::remove(s.holding.begin(), s.holding.end(), this), s.holding.end());
    FileSelectorCallback done = std::move(heldDialog);
    heldDialog = nullptr;
    // Marks the most recent selector record as confirmed when paths are given.
    if (!s.fileSelectors.empty() && !paths.empty())
        s.fileSelectors.back().confirmed = true;
    // An empty path list answers as a cancel.
    done(!paths.empty(), paths);
    return true;
}

// --- backend selection ---

namespace Backend {

IPlatformFrame* createHeadlessFrame(IPlatformFrameCallback* frame, const CRect& size)
{
    return new HeadlessWindow(frame, size);
}

IPlatformFrame* createFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent, PlatformType type,
                            IRunLoop* runLoop)
{
    // Forcing overrides the platform type asked for.
    if (type == kPlatformHeadless || script().forced)
        return createHeadlessFrame(frame, size);
    return createX11Frame(frame, size, parent, type, runLoop);
}

} // namespace Backend

// --- scripting ---

namespace Headless {

HeadlessWindow* windowOf(const CFrame* frame)
{
    // Null for a null frame or one whose platform frame is not headless.
    return frame ? dynamic_cast<HeadlessWindow*>(frame->getPlatformFrame()) : nullptr;
}

void setForced(bool state)
{
    script().forced = state;
}

bool isForced()
{
    return script().forced;
}

void queuePopupChoice(int32_t index)
{
    script().popupAnswers.push_back({index});
}

void queuePopupChoice(const std::vector<int32_t>& path)
{
    script().popupAnswers.push_back(path);
}

void queuePopupCancel()
{
    script().popupAnswers.push_back({});
}

const std::vector<PopupRecord>& popups()
{
    return script().popups;
}

void queueFileSelection(const std::vector<std::string>& paths)
{
    script().fileAnswers.push_back({Script::FileAnswer::confirm, paths});
}

void queueFileSelectionCancel()
{
    script().fileAnswers.push_back({Script::FileAnswer::cancel, {}});
}

void queueFileSelectionHeld()
{
    script().fileAnswers.push_back({Script::FileAnswer::hold, {}});
}

bool answerHeldFileSelection(const std::vector<std::string>& paths)
{
    Script& s = script();
    // Answers the oldest held dialog; false when none is held.
    return !s.holding.empty() && s.holding.front()->answerHeldDialog(paths);
}

bool cancelHeldFileSelection()
{
    // Empty paths make answerHeldDialog report a cancel.
    return answerHeldFileSelection({});
}

size_t heldFileSelectionCount()
{
    return script().holding.size();
}

const std::vector<FileSelectorRecord>& fileSelectors()
{
    return script().fileSelectors;
}

void advanceTime(uint32_t ms)
{
    // Moves the timer clock ms ahead from its current value and runs the timers due by then.
    processTimers(getTimerClock() + ms, true);
}

uint64_t currentTime()
{
    return getTimerClock();
}

// Clears queued answers and records only; forced and held dialogs stay.
void reset()
{
    Script& s = script();
    s.popupAnswers.clear();
    s.popups.clear();
    s.fileAnswers.clear();
    s.fileSelectors.clear();
}

} // namespace Headless
} // namespace VSTGUI
