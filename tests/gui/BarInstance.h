#pragma once

// One plug-in instance for the preset bar's tests: a real preset manager, a binding that records
// what the manager applies, tracks edits for undo and shows every value in the open window
// (product panel and bar) as a binding's updateParameter does, and the preset-bar window.

#include "BarWindow.h"
#include "FakeMasterController.h"
#include "ZUBPresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zubtest {

class Binding : public FakeMasterController
{
public:
    void setParameter(int32_t index, double value) override
    {
        FakeMasterController::setParameter(index, value);
        if (window)
            window->updateParameter(index, value);
    }
    // The value last sent for an index.
    double last(int32_t index) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->first == index)
                return it->second;
        }
        return -1.0;
    }
    BarWindow* window = nullptr;
};

// One plug-in instance with its editor window open.
struct Instance
{
    Instance()
    {
        manager = std::make_unique<ZUBPresetManager>(&binding);
        binding.manager = manager.get();
        binding.window = &window;
        window.manager = manager.get();
        EXPECT_TRUE(window.open());
    }
    ~Instance()
    {
        window.close();
        binding.window = nullptr;
    }
    void reopen()
    {
        window.close();
        window.manager = manager.get(); // close drops the link; the binding sets it again
        EXPECT_TRUE(window.open());
    }
    // A click in window pixels of the unzoomed layout; the pointer gets there an idle tick before
    // (what the window reports as the pointer's position is sampled on its ticks).
    void click(double x, double y, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        window.onIdle(); // a zoom stored meanwhile is applied first
        const double z = window.effectiveZoom;
        window.window()->mouseMoved(VSTGUI::CPoint(x * z, y * z));
        window.onIdle();
        window.window()->click(VSTGUI::CPoint(x * z, y * z), buttons);
    }
    const PresetRecord& current() const { return *manager->currentRecord; }

    Binding binding;
    std::unique_ptr<ZUBPresetManager> manager;
    BarWindow window;
};

// The indexes of the window's edits and notices since the last call.
inline std::vector<int32_t> takeNotices(BarWindow& window)
{
    std::vector<int32_t> indexes;
    for (const auto& edit : window.edits)
        indexes.push_back(edit.first);
    window.edits.clear();
    return indexes;
}

} // namespace zubtest
