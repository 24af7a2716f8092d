#pragma once

// The window wrapper as a binding uses it, for tests: every edit is recorded and, as a binding
// does, echoed to the window's updateParameter; idle ticks, updates, whole-window invalidations
// and resizes are recorded too. Opened headless.

#include "ZUBVSTGUIEditorWrapperV2.h"

#include "vstgui/Headless.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zubtest {

class BindingWindow : public Quendra::ZUBVSTGUIEditorWrapperV2
{
public:
    explicit BindingWindow(std::string name = "window", std::vector<std::string>* tickLog = nullptr,
                           Steinberg::Vst::EditController* controller = nullptr)
        : ZUBVSTGUIEditorWrapperV2(controller), name(std::move(name)), tickLog(tickLog)
    {
    }

    bool openHeadless() { return open(nullptr, VSTGUI::kPlatformHeadless); }
    VSTGUI::HeadlessWindow* window() const { return VSTGUI::Headless::windowOf(getFrame()); }
    // Pixel of the product panel (0, 0 is its top-left corner, below the band) in window pixels.
    static VSTGUI::CPoint atPanel(double x, double y) { return VSTGUI::CPoint(x, y + kPresetBarHeight); }

    void editParameter(int32_t index, double value) override
    {
        edits.emplace_back(index, value);
        if (echo)
            updateParameter(index, value);
    }
    void updateParameter(int32_t index, double value) override
    {
        updates.emplace_back(index, value);
        ZUBVSTGUIEditorWrapperV2::updateParameter(index, value);
    }
    void onIdle() override
    {
        ++ticks;
        if (tickLog)
            tickLog->push_back(name);
        ZUBVSTGUIEditorWrapperV2::onIdle();
        if (afterTick)
            afterTick();
    }
    void invalidateFrame() override
    {
        invalidatedAtTick.push_back(ticks);
        ZUBVSTGUIEditorWrapperV2::invalidateFrame();
    }
    void resize(int32_t width, int32_t height) override
    {
        if (!resizeHold)
            resizes.emplace_back(width, height);
        ZUBVSTGUIEditorWrapperV2::resize(width, height);
    }

    std::string name;
    std::vector<std::string>* tickLog;
    std::function<void()> afterTick;
    bool echo = true;
    int ticks = 0;
    std::vector<std::pair<int32_t, double>> edits;
    std::vector<std::pair<int32_t, double>> updates;
    std::vector<int> invalidatedAtTick;
    std::vector<std::pair<int32_t, int32_t>> resizes;
};

inline Steinberg::IPtr<BindingWindow> makeBindingWindow(std::string name = "window",
                                                        std::vector<std::string>* tickLog = nullptr)
{
    return Steinberg::owned(new BindingWindow(std::move(name), tickLog));
}

} // namespace zubtest
