#pragma once

#include "vstgui/CFrame.h"

#include <functional>

namespace Quendra {

// The toolkit frame of every editor window. It remembers whether the pointer is over it and
// which buttons it has itself seen pressed, so the window's idle tick can sample a trustworthy
// button state, and it applies the editor's zoom as a plain scale transform. GUI thread only.
class ZUBFrame : public VSTGUI::CFrame
{
public:
    ZUBFrame(const VSTGUI::CRect& size, VSTGUI::VSTGUIEditorInterface* editor);

    VSTGUI::CMouseEventResult onMouseDown(const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(const VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(const VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(const VSTGUI::CPoint& where,
                                            const VSTGUI::CButtonState& buttons) override;
    // The window lost the pointer: its buttons are no longer the frame's to report.
    void platformOnMouseCancelled() override;

    // 0 (or not a number): false and nothing changes. 0.01 or less: 1.0; otherwise limited to
    // 0.7..4.0. The frame's size is not changed.
    bool setZoom(double zoomFactor) override;

    // The last mouse event the frame received was inside it.
    bool isMouseInside() const { return mouseInside; }
    // The button state of the last press or move; 0 after a release, when the pointer left, or
    // when the window lost it.
    uint32_t getMouseButtons() const { return mouseButtons; }
    // Hears every press, at its own position (frame coordinates) with its buttons, before any
    // view does.
    void setPressObserver(std::function<void(const VSTGUI::CPoint&, uint32_t buttons)> observer)
    {
        pressObserver = std::move(observer);
    }

protected:
    ~ZUBFrame() override = default;

private:
    bool mouseInside = false;
    uint32_t mouseButtons = 0;
    std::function<void(const VSTGUI::CPoint&, uint32_t buttons)> pressObserver;
};

} // namespace Quendra
