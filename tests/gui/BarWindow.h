#pragma once

// The preset-bar window as a binding uses it, for tests: the real window wrapper with the preset
// bar (ZUBVSTGUIEditorWrapperV4_PresetBar), opened headless, whose edits are recorded and, as a
// binding does, every index above 7 is echoed to the window's updateParameter. What the bar asks
// of the window is recorded on the way (file dialogs, zoom requests, hints, holds on size
// requests) and then done by the window itself: its file dialogs run through the toolkit's
// scripted file selector, kept open until the test answers (answerDialog) unless answerAtOnce is
// set. The pointer the bar sees can be set by the test (mouse, buttons). What the bar shows is
// read from the window: the controls on its frame where a user sees them, and which of the bar's
// overlays lie on it.

#include "CZUBViewContainerWrapper.h"
#include "FrameControls.h"
#include "PresetBarBasicControl.h"
#include "PresetBarSetupControls.h"
#include "ZUBFrame.h"
#include "ZUBIndexSpace.h"
#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

#include "vstgui/CControl.h"
#include "vstgui/CFrame.h"
#include "vstgui/Headless.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zubtest {

// Where the bar's controls are, in window pixels at 100 % (the window's layout pixels at any zoom).
struct OnBar
{
    static constexpr VSTGUI::CPoint zoom{30, 13}, zoomPopupOwner{61.5, 13}, nudge{92, 13}, name{247, 13},
        blankTop{380, 13}, config{420, 13}, save{30, 40}, copy{92, 40}, paste{154, 40}, abSwitch{216, 40},
        abCopy{278, 40}, undoRedo{340, 40}, blankBottom{400, 40};
    // The zoom corner's middle: the panel's last 20 x 20 pixels, the panel 52 pixels down.
    static constexpr VSTGUI::CPoint corner{425, 317 + 52};
};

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
    // --- what the window shows ---
    template <class T = ZUBBaseControl> T* controlAt(const VSTGUI::CPoint& p) const
    {
        return controlOnFrameAt<T>(getFrame(), p);
    }
    PresetBarNameControl* nameField() const { return controlAt<PresetBarNameControl>(OnBar::name); }
    // The name the bar shows ("(no name field)" without one).
    std::string shownName() const
    {
        const PresetBarNameControl* field = nameField();
        return field ? field->getName() : "(no name field)";
    }
    // The container on the frame (the bar, or an overlay of it) that holds a control with the
    // tag; null when none is on the window.
    VSTGUI::CViewContainer* containerShowing(int32_t tag) const
    {
        VSTGUI::CFrame* frame = getFrame();
        for (uint32_t i = 0; frame && i < frame->getNbViews(); ++i) {
            VSTGUI::CViewContainer* child = frame->getView(i)->asViewContainer();
            if (child && child != getRootContainer() && holdsTag(child, tag))
                return child;
        }
        return nullptr;
    }
    bool showsBar() const { return containerShowing(kTagPresetName) != nullptr; }
    bool showsBrowser() const { return containerShowing(kTagPresetColumn) != nullptr; }
    bool showsConfigMenu() const { return containerShowing(kTagSettingsGroup) != nullptr; }
    // The zoom corner's overlay: the corner's control on top at the corner.
    bool showsCorner() const { return controlAt<PresetBarScaleCornerControl>(OnBar::corner) != nullptr; }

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

private:
    static bool holdsTag(VSTGUI::CViewContainer* container, int32_t tag)
    {
        for (uint32_t i = 0; i < container->getNbViews(); ++i) {
            VSTGUI::CView* view = container->getView(i);
            if (auto* control = dynamic_cast<VSTGUI::CControl*>(view); control && control->getTag() == tag)
                return true;
            if (VSTGUI::CViewContainer* inner = view->asViewContainer(); inner && holdsTag(inner, tag))
                return true;
        }
        return false;
    }
};

} // namespace zubtest
