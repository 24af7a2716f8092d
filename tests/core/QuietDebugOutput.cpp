// Keeps the diagnostics that the preset library sends to the debugger output (stderr by
// default) out of the test log. Tests that read them install their own sink.

#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

namespace {

class QuietDebugOutput : public testing::Environment
{
public:
    void SetUp() override
    {
        zubwin32::setDebugOutputHandler([](void*, const char*) {}, nullptr);
    }
    void TearDown() override { zubwin32::setDebugOutputHandler(nullptr, nullptr); }
};

[[maybe_unused]] testing::Environment* const gQuiet = testing::AddGlobalTestEnvironment(new QuietDebugOutput);

} // namespace
