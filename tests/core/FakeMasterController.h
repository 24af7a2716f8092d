#pragma once

// A ZUBMasterController for core tests: records every setParameter and, like every binding,
// reports changes of preset parameters back to the preset manager's undo tracking. Also holds
// the injectable millisecond clock.

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"
#include "ZUBParameters.h"
#include "ZUBPresetManager.h"
#include "ZUBWin32Hooks.h"

#include <utility>
#include <vector>

class FakeMasterController : public ZUBMasterController
{
public:
    void setParameter(int32_t index, double value) override
    {
        sent.emplace_back(index, value);
        if (manager != nullptr && (getParameterFlags(index) & kParamFlagInPreset) != 0)
            manager->trackParameterChange(index, value);
        if (manager != nullptr && index == 17)
            manager->hostBypass = int32_t(value + 0.5);
    }
    int32_t writeSetting(uint32_t, double) override { return 0; }
    int32_t readSetting(int32_t, double*) override { return 0; }
    bool sendMessageToProcessor(const void*, uint32_t) override { return false; }
    ZUBPresetManager* getPresetManager() override { return manager; }
    ZUBBaseParametersController* getParametersController() override { return nullptr; }
    ZUBBaseEditor* getEditor() override { return nullptr; }

    std::vector<int32_t> sentIndexes() const
    {
        std::vector<int32_t> indexes;
        for (const auto& change : sent)
            indexes.push_back(change.first);
        return indexes;
    }

    ZUBPresetManager* manager = nullptr;
    std::vector<std::pair<int32_t, double>> sent;
};

// The millisecond clock seen by GetTickCount while a test runs.
class TestClock
{
public:
    TestClock()
    {
        zubwin32::setTickSource([](void* self) { return static_cast<TestClock*>(self)->now; }, this);
    }
    ~TestClock() { zubwin32::setTickSource(nullptr, nullptr); }
    void advance(uint32_t ms) { now += ms; }

    uint32_t now = 100000;
};
