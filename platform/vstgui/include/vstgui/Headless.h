#pragma once

// The headless backend: a frame's window is an image in memory. Tests and driver programs inject
// input, run redraw passes, read pixels or write PNG files, script the answers of pop-up menus
// and file dialogs (answered through the same callbacks as on a native window, before the call
// returns), and advance the timer clock by hand.
//
// A frame opens on this backend only when asked for: opened with kPlatformHeadless, or with any
// type while Headless::setForced(true). Other frames open native windows.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CBitmap.h"
#include "vstgui/CNewFileSelector.h"
#include "vstgui/IPlatformFrame.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

class HeadlessWindow : public IPlatformFrame
{
public:
    HeadlessWindow(IPlatformFrameCallback* frame, const CRect& size);
    ~HeadlessWindow() override;

    // --- drawing ---
    // One redraw pass over everything invalidated so far; invalidations made while drawing wait
    // for the next pass. Returns the number of rectangles drawn (0: nothing was pending).
    int32_t redraw();
    bool hasPendingRedraw() const { return !pending.empty(); }
    // Bounding box of the pending invalid area (window pixels), empty when none.
    CRect getPendingRect() const;
    // Number of redraw passes that drew something.
    uint32_t getRedrawCount() const { return redrawCount; }
    // Straight (not premultiplied) colour of a window pixel; transparent black outside the window.
    CColor getPixel(int32_t x, int32_t y) const;
    bool writePNG(const char* path) const;
    bool writePNG(CPlatformBitmap::WriteFunction write, void* closure) const;
    CPlatformBitmap* getImage() const { return image.get(); }
    int32_t getWidth() const { return image ? image->getPixelWidth() : 0; }
    int32_t getHeight() const { return image ? image->getPixelHeight() : 0; }

    // --- input (window pixels); each answers what the frame answered ---
    CMouseEventResult mouseDown(const CPoint& where, CButtonState buttons = kLButton);
    CMouseEventResult mouseUp(const CPoint& where, CButtonState buttons = kLButton);
    CMouseEventResult mouseMoved(const CPoint& where, CButtonState buttons = 0);
    // Press and release at where.
    CMouseEventResult click(const CPoint& where, CButtonState buttons = kLButton);
    // A click, then a press with kDoubleClick and its release; answers the second press.
    CMouseEventResult doubleClick(const CPoint& where, CButtonState buttons = kLButton);
    // The pointer leaves the window.
    CMouseEventResult mouseExited();
    // The window loses the pointer while a press is held (unmapped, or a grab took it): the
    // release will not come.
    void mouseCancelled();
    bool wheel(const CPoint& where, float distance, CMouseWheelAxis axis = kMouseWheelAxisY,
               CButtonState buttons = 0);
    int32_t keyDown(const KeyCode& key);
    int32_t keyUp(const KeyCode& key);
    // One keyDown per character of the UTF-8 text.
    void typeText(const char* utf8);
    // What the system reports as held (getCurrentMouseButtons). Injected events set it: a press
    // to its buttons, a release and leaving to 0. Set it to model a button held elsewhere.
    void setSystemButtons(CButtonState buttons) { systemButtons = buttons; }

    // --- tooltips ---
    bool isTooltipVisible() const { return tooltipVisible; }
    const std::string& getTooltipText() const { return tooltipText; }
    const CRect& getTooltipRect() const { return tooltipRect; }
    uint32_t getTooltipShowCount() const { return tooltipShowCount; }

    // --- pointer shape ---
    // The last shape the frame asked for, and how many times it asked.
    CCursorType getCursor() const { return cursor; }
    uint32_t getCursorChangeCount() const { return cursorChangeCount; }

    // --- IPlatformFrame ---
    PlatformType getPlatformType() const override { return kPlatformHeadless; }
    void* getPlatformRepresentation() const override { return const_cast<HeadlessWindow*>(this); }
    bool getCurrentMousePosition(CPoint& where) const override;
    CButtonState getCurrentMouseButtons() const override { return systemButtons; }
    bool wheelFromHost(const CMouseWheelAxis& axis, float distance) override;
    void showTooltip(const CRect& rect, const char* text) override;
    void hideTooltip() override;
    void invalidRect(const CRect& rect) override;
    bool setSize(const CRect& size) override;
    CRect getSize() const override;
    void setCursor(CCursorType type) override
    {
        cursor = type;
        ++cursorChangeCount;
    }
    bool popupMenu(COptionMenu* menu, const CPoint& where, PopupMenuCallback done) override;
    // Answers at once from the script, or keeps the dialog open when the script says so (one
    // dialog per window, as on a native window).
    bool runFileSelector(const CNewFileSelector& selector, FileSelectorCallback done) override;
    // A dialog kept open is answered "cancelled" (its frame closes).
    void cancelPopupsAndDialogs() override;
    // Answers this window's dialog kept open (confirmed with the paths; an empty list cancels);
    // false when it has none.
    bool answerHeldDialog(const std::vector<std::string>& paths);
    bool hasHeldDialog() const { return static_cast<bool>(heldDialog); }

private:
    IPlatformFrameCallback* frame;
    SharedPointer<CPlatformBitmap> image;
    std::vector<CRect> pending;
    CPoint mousePosition;
    bool mouseKnown = false;
    CButtonState systemButtons;
    std::string tooltipText;
    CRect tooltipRect;
    uint32_t tooltipShowCount = 0;
    uint32_t redrawCount = 0;
    CCursorType cursor = kCursorDefault;
    uint32_t cursorChangeCount = 0;
    bool tooltipVisible = false;
    FileSelectorCallback heldDialog; // a dialog kept open by the script
};

namespace Headless {

// The headless window of an open frame, null when it is open on another backend or closed.
HeadlessWindow* windowOf(const CFrame* frame);

// Every frame opens headless, whatever its platform type.
void setForced(bool state);
bool isForced();

// --- scripted pop-up menus (answered in order; with nothing queued a pop-up is cancelled) ---
void queuePopupChoice(int32_t index);
// A path of indexes: {1, 3} chooses entry 3 of the sub-menu held by entry 1.
void queuePopupChoice(const std::vector<int32_t>& path);
void queuePopupCancel();

struct PopupRecord
{
    std::vector<std::string> titles;
    std::vector<int32_t> flags;
    int32_t currentIndex = -1;
    int32_t itemsPerColumn = -1;
    int32_t style = 0;
    CPoint where;                // window pixels
    std::vector<int32_t> chosen; // empty: cancelled
};
const std::vector<PopupRecord>& popups();

// --- scripted file dialogs (answered in order; with nothing queued a dialog is cancelled) ---
void queueFileSelection(const std::vector<std::string>& paths);
void queueFileSelectionCancel();
// The next dialog stays open, as a dialog does while the user looks for a folder: it answers when
// answerHeldFileSelection or cancelHeldFileSelection is called, or "cancelled" when its frame
// closes. While it is open its window refuses a second dialog.
void queueFileSelectionHeld();
// Answers the dialog kept open longest (confirmed with the paths; an empty list cancels); false
// when none is open.
bool answerHeldFileSelection(const std::vector<std::string>& paths);
bool cancelHeldFileSelection();
// The number of dialogs kept open now.
size_t heldFileSelectionCount();

struct FileSelectorRecord
{
    CNewFileSelector::Style style = CNewFileSelector::kSelectFile;
    std::string title;
    std::string initialDirectory;
    std::string defaultSaveName;
    std::vector<CFileExtension> extensions;
    int32_t defaultExtension = -1;
    bool allowMultiple = false;
    bool confirmed = false;
};
const std::vector<FileSelectorRecord>& fileSelectors();

// --- timer clock ---
// Advances the toolkit clock by ms and fires every timer that falls due, each as often as its
// period fits, in time order.
void advanceTime(uint32_t ms);
uint64_t currentTime();

// Clears the pop-up and file dialog queues and records.
void reset();

} // namespace Headless
} // namespace VSTGUI
