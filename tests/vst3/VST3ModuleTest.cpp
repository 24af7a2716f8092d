// The built bundle as a host first meets it: exported symbols, entry points and the factory.

#include "Vst3TestHost.h"

#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include "ExportedSymbols.h"
#include <cstdio>

#include <cstring>
#include <set>
#include <string>

namespace zubvst3test {
namespace {

// Fixture that loads the built bundle again for each test; SetUp stops the test at the assertion
// when loading fails and prints the loader's error text, so every test body can use module without
// checking it.
class VST3Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = Vst3Module::load(builtBundle(), &error);
        ASSERT_TRUE(module) << error;
    }
    std::unique_ptr<Vst3Module> module;
};

// Compares the complete set of defined dynamic symbols, so one extra export or one missing entry
// point fails the test; it only reads the library file and loads nothing.
TEST(VST3Bundle, ExportsOnlyTheEntryPoints)
{
    const std::set<std::string> expected = {"ExitDll", "GetPluginFactory", "InitDll", "ModuleEntry",
                                            "ModuleExit"};
    EXPECT_EQ(zubtest::definedDynamicSymbols(Vst3Module::libraryPath(builtBundle())), expected);
}

TEST_F(VST3Module, FactoryNamesTheMakerAndTwoClasses)
{
    IPluginFactory* factory = module->factory();
    PFactoryInfo info;
    // Factory-wide facts: the vendor string, the home page constant from the settings header, and
    // the Unicode flag with no other flag set.
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quendra");
    EXPECT_STREQ(info.url, kMakerHomePage);
    // Only checks that an '@' appears somewhere in the address field, not that the address is well
    // formed.
    EXPECT_NE(std::string(info.email).find('@'), std::string::npos);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 2);

    struct Expected
    {
        const char* category;
        const char* name;
        uint32 classFlags;
        const char* subCategories;
    };
    // Indexed by class number, so the order matters: class 0 must be the processor and class 1 the
    // controller.
    const Expected classes[] = {
        {"Audio Module Class", "ZUB Harpenfold", 1, "Fx|Reverb"},
        {"Component Controller Class", "ZUB HarpenfoldController", 0, ""},
    };
    IPluginFactory3* factory3 = nullptr;
    // A successful queryInterface hands out a counted reference, which is released once the loop
    // has finished.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PClassInfo2 info2;
        ASSERT_EQ(factory3->getClassInfo2(i, &info2), kResultOk);
        EXPECT_EQ(info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(info2.category, classes[i].category);
        EXPECT_STREQ(info2.name, classes[i].name);
        EXPECT_EQ(info2.classFlags, classes[i].classFlags);
        EXPECT_STREQ(info2.subCategories, classes[i].subCategories);
        EXPECT_STREQ(info2.vendor, "");
        EXPECT_STREQ(info2.version, "1.10.3");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.8");

        PClassInfoW infoW;
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &infoW), kResultOk);
        // The Unicode and the narrow class info must describe the same class, so their class IDs
        // must match byte for byte.
        EXPECT_EQ(std::memcmp(infoW.cid, info2.cid, sizeof(TUID)), 0);
        std::string wideName;
        // Narrows each UTF-16 code unit to a char, which reproduces the name only because the
        // expected names are plain ASCII.
        for (int k = 0; infoW.name[k]; ++k)
            wideName += char(infoW.name[k]);
        EXPECT_EQ(wideName, classes[i].name);
    }
    PClassInfo2 none;
    // Index 2 is one past the two classes, so the lookup must fail.
    EXPECT_NE(factory3->getClassInfo2(2, &none), kResultOk);
    factory3->release();
}

TEST_F(VST3Module, ProcessorNamesTheControllerClass)
{
    IPluginFactory* factory = module->factory();
    PClassInfo processorInfo;
    PClassInfo controllerInfo;
    ASSERT_EQ(factory->getClassInfo(0, &processorInfo), kResultOk);
    ASSERT_EQ(factory->getClassInfo(1, &controllerInfo), kResultOk);
    Vst::IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(processorInfo.cid, Vst::IComponent::iid,
                                      reinterpret_cast<void**>(&component)),
              kResultOk);
    // Zeroed so that a call which reports success but never writes the ID still fails the
    // comparison.
    TUID controllerId = {};
    EXPECT_EQ(component->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(std::memcmp(controllerId, controllerInfo.cid, sizeof(TUID)), 0);
    component->release();
}

TEST_F(VST3Module, CreateInstanceRefusesUnknownClassesAndInterfaces)
{
    IPluginFactory* factory = module->factory();
    PClassInfo processorInfo;
    ASSERT_EQ(factory->getClassInfo(0, &processorInfo), kResultOk);

    // A class ID that matches no exported class: its first three bytes are set and the rest are
    // zero.
    TUID unknown = {1, 2, 3};
    // Preset to a non-null sentinel so the check below proves that a refused createInstance clears
    // the out pointer rather than leaving it alone.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(unknown, Vst::IComponent::iid, &object), kResultOk);
    EXPECT_EQ(object, nullptr);

    object = reinterpret_cast<void*>(1);
    // A known class asked for an interface it does not implement must give kNoInterface
    // specifically, not just any failure.
    EXPECT_EQ(factory->createInstance(processorInfo.cid, Vst::IEditController::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST_F(VST3Module, GetPluginFactoryHandsOutOneCountedFactory)
{
    // Calls the export directly instead of going through the stored factory, so it sees what any
    // host would get.
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* again = getFactory();
    // Each call returns the same factory object with one more reference, so releasing this one
    // leaves the count at 1.
    EXPECT_EQ(again, module->factory());
    EXPECT_EQ(again->release(), 1u); // the module's own reference is left
}

TEST_F(VST3Module, EntryAndExitAreCounted)
{
    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();
    auto entry = reinterpret_cast<EntryProc>(module->symbol("ModuleEntry"));
    auto exit = reinterpret_cast<ExitProc>(module->symbol("ModuleExit"));
    auto initDll = reinterpret_cast<ExitProc>(module->symbol("InitDll"));
    auto exitDll = reinterpret_cast<ExitProc>(module->symbol("ExitDll"));
    ASSERT_TRUE(entry && exit && initDll && exitDll);
    // InitDll/ExitDll and ModuleEntry/ModuleExit are paired here, so after the four calls only the
    // loader's own entry remains counted; the next exit brings the count to zero.
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(entry(module->handle()));
    EXPECT_TRUE(exit());
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(exit());                  // the host loader's own entry
    EXPECT_FALSE(exit());                 // one exit more than entries
    EXPECT_TRUE(entry(module->handle())); // what the module's teardown will close again
}

// The hints flag and the zoom are the user's, shared by every instance and plug-in: an instance
// starts from them and, when it goes, writes back what it found.
TEST(VST3Settings, AnInstanceLeavesTheUsersSettingsAsItFoundThem)
{
    // The settings are written before the bundle is loaded, so the instance starts from known
    // values; a return of 0 means the write succeeded.
    ASSERT_EQ(writeRegistrySetting(kSettingHints, 0.0), 0);
    ASSERT_EQ(writeRegistrySetting(kSettingZoom, 0.25), 0); // 250 %
    {
        std::string error;
        auto module = Vst3Module::load(builtBundle(), &error);
        ASSERT_TRUE(module) << error;
        // Leaving this scope destroys plugin before module because locals go in reverse order, so
        // the instance is gone before its module is unloaded.
        auto plugin = Vst3Plugin::create(*module, &error);
        ASSERT_TRUE(plugin) << error;
    }
    // Preset to -1 so that a failed read fails the comparisons instead of passing by accident.
    double hints = -1.0;
    double zoom = -1.0;
    readRegistrySetting(kSettingHints, &hints);
    readRegistrySetting(kSettingZoom, &zoom);
    EXPECT_EQ(hints, 0.0);
    // Compared as floats so that rounding of the stored zoom value does not fail the test.
    EXPECT_FLOAT_EQ(float(zoom), 0.25f);
}

} // namespace
} // namespace zubvst3test
