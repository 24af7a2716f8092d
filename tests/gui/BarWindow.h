#pragma once

// A small preset-bar window for tests: the test window with the product panel's root container
// 52 pixels down and the preset bar as a second base (as the preset-bar window wrapper has it),
// overlay containers placed on the frame, and the bar's five window operations as fakes:
// scripted, non-blocking file dialogs, a zoom that sizes the frame, recorded hints. Control edits
// reach the bar as the window's listener; notices the bar sends come back as a binding echoes
// them.

#include "TestWindow.h"
#include "ZUBPresetBarEditor.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zubtest {

class BarWindow : public TestWindow, public ZUBPresetBarEditor
{
public:
    static constexpr int32_t kPanelWidth = 435;
    static constexpr int32_t kPanelHeight = 327;

    struct DialogRequest
    {
        std::string title, folder, defaultName, filter, extension;
    };

    BarWindow() : TestWindow(ZUBRect{0, 0, kPanelWidth, kPanelHeight}, kBarHeight), ZUBPresetBarEditor(this)
    {
    }
    ~BarWindow() override { close(); }

    ZUBPresetBarEditor& bar() { return *this; }

    bool open()
    {
        close();
        if (!TestWindow::open(effectiveZoom))
            return false;
        buildControls(kPanelWidth, kPanelHeight);
        return true;
    }

    // As the window does: a dialog still open is cancelled first, then the bar lets go, then
    // everything the window made is released.
    void close()
    {
        cancelDialog();
        if (isBuilt())
            closeControls();
        TestWindow::close();
    }

    bool isAttached(ZUBViewContainer* container) const
    {
        VSTGUI::CViewContainer* view = Quendra::toolkitContainerOf(container);
        return view && view->isAttached();
    }

    // --- the scripted file dialog ---
    // The answer of the open dialog: a path, or null for a cancel.
    void answerDialog(const char* path)
    {
        ZUBFileDialogCompletion* completion = pendingDialog;
        pendingDialog = nullptr;
        if (completion)
            completion->fileDialogFinished(path);
    }
    void cancelDialog() { answerDialog(nullptr); }
    bool hasOpenDialog() const { return pendingDialog != nullptr; }

    // --- ZUBPresetBarEditor's window operations ---
    void setHintsEnabled(bool on) override { hints.push_back(on); }
    bool openFileDialog(const char*, const char*, const char*, const char*, ZUBFileDialogCompletion*) override
    {
        return false;
    }
    bool saveFileDialog(const char* title, const char* folder, const char* defaultName, const char* filter,
                        const char* extension, ZUBFileDialogCompletion* completion) override
    {
        auto text = [](const char* t) { return std::string(t ? t : ""); };
        dialogs.push_back(
            DialogRequest{text(title), text(folder), text(defaultName), text(filter), text(extension)});
        if (!dialogsStart)
            return false;
        pendingDialog = completion;
        if (answerAtOnce) {
            const std::optional<std::string> answer = *answerAtOnce;
            answerAtOnce.reset();
            answerDialog(answer ? answer->c_str() : nullptr);
        }
        return true;
    }
    // The preset-bar window's zoom: the window is a whole number of pixels high at the applied
    // zoom.
    void setZoom(double factor) override
    {
        zoomRequests.push_back(factor);
        auto clamp = [](double z) { return !(z > 0.01) ? 1.0 : (z < 0.7 ? 0.7 : (z > 4.0 ? 4.0 : z)); };
        const int32_t H = kPanelHeight + kBarHeight;
        zoomFactor = clamp(factor);
        windowHeight = static_cast<int32_t>(H * zoomFactor);
        windowWidth = static_cast<int32_t>(kPanelWidth * zoomFactor);
        effectiveZoom = clamp(static_cast<double>(windowHeight) / H);
        if (Quendra::ZUBFrame* zub = getZUBFrame()) {
            zub->setZoom(effectiveZoom);
            zub->setSize(windowWidth, windowHeight);
        }
    }
    ZUBViewContainer* createContainerView(const ZUBRect& rect) override
    {
        if (!getZUBFrame())
            return nullptr;
        return getTracker().createViewContainer(rect, this, this, true);
    }

    // --- ZUBMasterGraphicalEngine: overlays go on the frame, above the panel ---
    void addViewContainer(ZUBViewContainer* container) override
    {
        if (!isOverlay(container))
            TestWindow::addViewContainer(container);
        else if (getZUBFrame())
            getZUBFrame()->addView(Quendra::toolkitContainerOf(container));
    }
    void removeViewContainer(ZUBViewContainer* container) override
    {
        if (!isOverlay(container))
            TestWindow::removeViewContainer(container);
        else if (getZUBFrame())
            getZUBFrame()->removeView(Quendra::toolkitContainerOf(container), false);
    }
    // The pointer in panel coordinates: set by the test, else the frame's pointer.
    ZUBPoint getMousePosition() override
    {
        if (mouse)
            return *mouse;
        VSTGUI::CPoint where;
        if (getZUBFrame() && getZUBFrame()->getCurrentMouseLocation(where))
            return ZUBPoint{where.x, where.y - kBarHeight};
        return ZUBPoint{-1, -1};
    }
    uint32_t getMouseButtons() override
    {
        if (buttons)
            return *buttons;
        return getZUBFrame() ? (getZUBFrame()->getMouseButtons() & kZUBButtonMask) : 0;
    }
    // As a binding: recorded, and every index above 7 is echoed to the open window.
    void editParameter(int32_t index, double value) override
    {
        TestWindow::editParameter(index, value);
        if (index > 7)
            parameterChanged(index, value);
    }
    void setResizing(bool on) override { resizing.push_back(on); }

    // --- IControlListener: every control edit goes to the bar first ---
    void valueChanged(VSTGUI::CControl* control) override
    {
        if (control)
            ZUBPresetBarEditor::valueChanged(control->getTag(), static_cast<double>(control->getValue()));
    }

    std::vector<DialogRequest> dialogs;
    bool dialogsStart = true;
    // Set: the next dialog answers inside the call (a path, or nullopt for a cancel).
    std::optional<std::optional<std::string>> answerAtOnce;
    std::vector<double> zoomRequests;
    int32_t windowWidth = kPanelWidth;
    int32_t windowHeight = kPanelHeight + kBarHeight;
    std::vector<bool> hints;
    std::vector<bool> resizing;
    std::optional<ZUBPoint> mouse;
    std::optional<uint32_t> buttons;

private:
    static bool isOverlay(ZUBViewContainer* container)
    {
        auto* wrapper = dynamic_cast<Quendra::CZUBViewContainerWrapper*>(container);
        return wrapper && wrapper->isOverlay();
    }

    ZUBFileDialogCompletion* pendingDialog = nullptr;
};

} // namespace zubtest
