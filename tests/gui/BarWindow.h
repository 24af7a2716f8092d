#pragma once

// The preset-bar window as a binding uses it, for tests: the real window wrapper with the preset
// bar (ZUBVSTGUIEditorWrapperV4_PresetBar), opened headless, whose edits are recorded and, as a
// binding does, every index above 7 is echoed to the window's updateParameter. What the bar asks
// of the window is recorded on the way (file dialogs, zoom requests, hints, holds on size
// requests) and then done by the window itself: its file dialogs run through the toolkit's
// scripted file selector, kept open until the test answers (answerDialog) unless answerAtOnce is
// set. The pointer the bar sees can be set by the test (mouse, buttons).

#include "CZUBViewContainerWrapper.h"
#include "ZUBFrame.h"
#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

#include "vstgui/CControl.h"
#include "vstgui/Headless.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zubtest {

class BarWindow : public Quendra::ZUBVSTGUIEditorWrapperV4_PresetBar
{
public:
    static constexpr int32_t kPanelWidth = 435;
    static constexpr int32_t kPanelHeight = 327;

    struct DialogRequest
    {
        std::string title, folder, defaultName, filter, extension;
    };

    BarWindow() = default;
    // A window the test released without closing: closed here while the recorders exist.
    ~BarWindow() override { close(); }

    ZUBPresetBarEditor& bar() { return *this; }

    using ZUBVSTGUIEditorWrapperV4_PresetBar::open;
    bool open() { return open(nullptr, VSTGUI::kPlatformHeadless); }

    VSTGUI::HeadlessWindow* window() const { return VSTGUI::Headless::windowOf(getFrame()); }
    Quendra::CZUBViewTracker& getTracker() { return getViewTracker(); }
    bool isAttached(ZUBViewContainer* container) const
    {
        VSTGUI::CViewContainer* view = Quendra::toolkitContainerOf(container);
        return view && view->isAttached();
    }
    // The window's size in pixels (0 while closed).
    int32_t windowWidth() const { return window() ? window()->getWidth() : 0; }
    int32_t windowHeight() const { return window() ? window()->getHeight() : 0; }

    // --- the dialog kept open ---
    // The user's answer: a path, or null for a cancel.
    void answerDialog(const char* path)
    {
        if (path)
            VSTGUI::Headless::answerHeldFileSelection({path});
        else
            VSTGUI::Headless::cancelHeldFileSelection();
    }
    void cancelDialog() { answerDialog(nullptr); }
    bool hasOpenDialog() const { return window() && window()->hasHeldDialog(); }

    // --- what the bar asks of the window, recorded, then done by the window ---
    void setHintsEnabled(bool on) override
    {
        hints.push_back(on);
        ZUBVSTGUIEditorWrapperV4_PresetBar::setHintsEnabled(on);
    }
    bool saveFileDialog(const char* title, const char* folder, const char* defaultName, const char* filter,
                        const char* extension, ZUBFileDialogCompletion* completion) override
    {
        auto text = [](const char* t) { return std::string(t ? t : ""); };
        dialogs.push_back(
            DialogRequest{text(title), text(folder), text(defaultName), text(filter), text(extension)});
        if (!dialogsStart)
            return false; // as a window whose toolkit cannot show a dialog
        if (answerAtOnce) {
            const std::optional<std::string> answer = *answerAtOnce;
            answerAtOnce.reset();
            if (answer)
                VSTGUI::Headless::queueFileSelection({*answer});
            else
                VSTGUI::Headless::queueFileSelectionCancel();
        } else {
            VSTGUI::Headless::queueFileSelectionHeld();
        }
        return ZUBVSTGUIEditorWrapperV4_PresetBar::saveFileDialog(title, folder, defaultName, filter,
                                                                  extension, completion);
    }
    void setZoom(double factor) override
    {
        zoomRequests.push_back(factor);
        ZUBVSTGUIEditorWrapperV4_PresetBar::setZoom(factor);
    }
    void setResizing(bool on) override
    {
        resizing.push_back(on);
        ZUBVSTGUIEditorWrapperV4_PresetBar::setResizing(on);
    }
    // The pointer in panel coordinates: set by the test, else the window's.
    ZUBPoint getMousePosition() override
    {
        return mouse ? *mouse : ZUBVSTGUIEditorWrapperV4_PresetBar::getMousePosition();
    }
    uint32_t getMouseButtons() override
    {
        return buttons ? *buttons : ZUBVSTGUIEditorWrapperV4_PresetBar::getMouseButtons();
    }
    // As a binding: recorded, and every index above 7 comes back to the open window.
    void editParameter(int32_t index, double value) override
    {
        edits.emplace_back(index, value);
        if (index > 7)
            updateParameter(index, value);
    }
    void updateParameter(int32_t index, double value) override
    {
        updates.emplace_back(index, value);
        ZUBVSTGUIEditorWrapperV4_PresetBar::updateParameter(index, value);
    }

    std::vector<DialogRequest> dialogs;
    bool dialogsStart = true;
    // Set: the next dialog answers inside the call (a path, or nullopt for a cancel).
    std::optional<std::optional<std::string>> answerAtOnce;
    std::vector<double> zoomRequests;
    std::vector<bool> hints;
    std::vector<bool> resizing;
    std::vector<std::pair<int32_t, double>> edits;
    std::vector<std::pair<int32_t, double>> updates;
    std::optional<ZUBPoint> mouse;
    std::optional<uint32_t> buttons;
};

} // namespace zubtest
