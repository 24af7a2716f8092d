#pragma once

// A test with the built bundle loaded and one instance of the plug-in created and connected.

#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zubvst3test {

class VST3PluginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = Vst3Module::load(builtBundle(), &error);
        ASSERT_TRUE(module) << error;
        plugin = Vst3Plugin::create(*module, &error);
        ASSERT_TRUE(plugin) << error;
    }

    // A further instance from the same module.
    std::unique_ptr<Vst3Plugin> newPlugin()
    {
        std::string error;
        auto other = Vst3Plugin::create(*module, &error);
        EXPECT_TRUE(other) << error;
        return other;
    }

    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Plugin> plugin;
};

} // namespace zubvst3test
