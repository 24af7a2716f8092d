// The effect description as the test host records it, registration under injected host faults,
// and the library's entry points.

#include "AAXTestSupport.h"

#include "ZUB_AAX_Describe.h"

#include "ZUBHarpenfoldEffect.h"

using namespace aaxtest;
using aaxhost::Description;
using aaxhost::FaultPlan;
using aaxhost::Property;

namespace {
// Keeps the recorded order, so comparisons check the order of properties as well as the set.
std::vector<int32_t> propertyIDs(const std::vector<Property>& properties)
{
    std::vector<int32_t> ids;
    for (const auto& p : properties)
        ids.push_back(p.id);
    return ids;
}
} // namespace

TEST(AAXDescription, IdentityProceduresAndResource)
{
    // The description recorded when the bundle registered without injected faults.
    const Description& d = bundle().description();
    ASSERT_EQ(d.result, AAX_SUCCESS);
    EXPECT_TRUE(d.effectAdded);
    EXPECT_TRUE(d.asserts.empty());
    EXPECT_EQ(d.effect.identifier, "com.quendra.aax.zubharpenfold");
    EXPECT_EQ(d.effect.names, std::vector<std::string>{"ZUB Harpenfold"});
    EXPECT_EQ(d.effect.categories, std::vector<uint32_t>{8});
    EXPECT_EQ(d.manufacturer, "Quendra");
    ASSERT_EQ(d.packageNames.size(), 3u);
    // The first package name must begin with "ZUB Harpenfold - "; rfind at position 0 tests only
    // the prefix.
    EXPECT_EQ(d.packageNames[0].rfind("ZUB Harpenfold - ", 0), 0u);
    EXPECT_EQ(d.packageNames[1], "ZUB Harpenfold");
    EXPECT_EQ(d.packageNames[2], "ZUB Harpenfold");
    // The package version is 0x10A03.
    EXPECT_EQ(d.packageVersion, 0x10A03u);
    for (int32_t id : {0, 1, 5})
        EXPECT_NE(d.effect.procs.count(id), 0u) << "procedure " << id;
    ASSERT_EQ(d.effect.resources.size(), 1u);
    EXPECT_EQ(d.effect.resources[0].first, 1);
    EXPECT_EQ(d.effect.resources[0].second, "ZUBHarpenfoldPageTables.xml");
}

TEST(AAXDescription, ThreeComponentsWithPropertiesFieldsAndPrivateData)
{
    const auto& components = bundle().description().effect.components;
    ASSERT_EQ(components.size(), 3u);
    struct Expected
    {
        int32_t inStem, outStem;
        const char* nativeID;
    };
    // Mono, stereo and mono-to-stereo, in that order. The mono-to-stereo component pairs the mono
    // input stem 1 with the stereo output stem 0x10002.
    const Expected expected[] = {{1, 1, "HFzm"}, {0x10002, 0x10002, "HFzs"}, {1, 0x10002, "HFzx"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& c = components[i];
        EXPECT_EQ(propertyIDs(c.properties), (std::vector<int32_t>{11, 12, 60, 51, 52, 13, 14}));
        EXPECT_EQ(c.property(11), int32_t(AAX_FourCC("ZUBq")));
        EXPECT_EQ(c.property(12), int32_t(AAX_FourCC("QhFz")));
        EXPECT_EQ(c.property(60), 1);
        EXPECT_EQ(c.property(51), expected[i].inStem);
        EXPECT_EQ(c.property(52), expected[i].outStem);
        EXPECT_EQ(aaxhost::fourCCText(AAX_CTypeID(c.property(13))), expected[i].nativeID);
        EXPECT_EQ(aaxhost::fourCCText(AAX_CTypeID(c.property(14))), "HFza");
        EXPECT_NE(c.processProc, nullptr);

        // Fields 9 to 13 are audio in, audio out, buffer length, sample rate and meters, in that
        // order.
        EXPECT_EQ(c.audioIn, 9);
        EXPECT_EQ(c.audioOut, 10);
        EXPECT_EQ(c.bufferLength, 11);
        EXPECT_EQ(c.sampleRate, 12);
        EXPECT_EQ(c.meters, 13);
        ASSERT_EQ(c.meterIDs.size(), 66u);
        EXPECT_EQ(c.meterIDs, std::vector<AAX_CTypeID>(kMeterIDs, kMeterIDs + 66));

        ASSERT_EQ(c.midiNodes.size(), 2u);
        EXPECT_EQ(c.midiNodes[0].field, 14);
        EXPECT_EQ(c.midiNodes[0].type, 0);
        EXPECT_EQ(c.midiNodes[0].name, "ZUB Harpenfold");
        EXPECT_EQ(c.midiNodes[0].mask, 0xFFFFu);
        EXPECT_EQ(c.midiNodes[1].field, 16);
        EXPECT_EQ(c.midiNodes[1].type, 3);
        EXPECT_EQ(c.midiNodes[1].name, "Transport");
        EXPECT_EQ(c.midiNodes[1].mask, 0xFFFFu);

        // Nine data ports on fields 0 to 8, each with 4-byte packets.
        ASSERT_EQ(c.dataPorts.size(), 9u);
        for (int32_t port = 0; port < 9; ++port) {
            EXPECT_EQ(c.dataPorts[size_t(port)].field, port);
            EXPECT_EQ(c.dataPorts[size_t(port)].packetSize, 4u);
            EXPECT_EQ(c.dataPorts[size_t(port)].type, 1);
        }

        std::vector<int32_t> fields, sizes;
        for (const auto& p : c.privateData) {
            fields.push_back(p.field);
            sizes.push_back(p.size);
            EXPECT_EQ(p.options, 0);
        }
        // Private data is declared in field order 17, 19, 18, 20, 21, 22. Field 20 must be large
        // enough to hold the whole effect object.
        EXPECT_EQ(fields, (std::vector<int32_t>{17, 19, 18, 20, 21, 22}));
        EXPECT_EQ(sizes[0], 1200);
        EXPECT_EQ(sizes[1], 4);
        EXPECT_EQ(sizes[2], 4);
        EXPECT_GE(sizes[3], int32_t(sizeof(ZUBHarpenfoldEffect)));
        EXPECT_EQ(sizes[4], 2064);
        EXPECT_EQ(sizes[5], 2064);
    }
}

TEST(AAXDescription, MeterTableOrderAndProperties)
{
    const auto& meters = bundle().description().effect.meters;
    // Input and output meters first, then 64 custom meters. The sampled positions pin where each
    // run of identifiers starts and ends.
    ASSERT_EQ(meters.size(), 66u);
    const struct
    {
        size_t position;
        const char* id;
    } positions[] = {{0, "mtrI"},  {1, "mtrO"},  {2, "mtcA"},  {17, "mtcP"}, {18, "mtcR"},
                     {22, "mtcW"}, {23, "mtcQ"}, {27, "mtcV"}, {28, "mrcA"}, {33, "mrcF"},
                     {34, "mttA"}, {55, "mttQ"}, {59, "mttV"}, {60, "mrtA"}, {65, "mrtF"}};
    for (const auto& p : positions)
        EXPECT_EQ(aaxhost::fourCCText(meters[p.position].id), p.id) << "position " << p.position;

    EXPECT_EQ(meters[0].name, "Input");
    EXPECT_EQ(meters[1].name, "Output");
    EXPECT_EQ(propertyIDs(meters[0].properties), (std::vector<int32_t>{200, 201}));
    EXPECT_EQ(meters[0].properties[0].value, 0);
    EXPECT_EQ(meters[1].properties[0].value, 1);
    for (size_t i = 2; i < 66; ++i) {
        EXPECT_EQ(meters[i].name, "Custom");
        ASSERT_EQ(propertyIDs(meters[i].properties), (std::vector<int32_t>{200, 201, 202}));
        // Each custom meter carries three properties with values 5, 0 and 1; the input and output
        // meters carry two.
        EXPECT_EQ(meters[i].properties[0].value, 5);
        EXPECT_EQ(meters[i].properties[1].value, 0);
        EXPECT_EQ(meters[i].properties[2].value, 1);
    }
}

TEST(AAXDescription, ParameterIdentifierTable)
{
    const char* expected[] = {"0: Output", "1: Mix",    "2: Decay", "3: Damp", "4: Transpose", "5: Tune",
                              "6: Detune", "7: Bypass", "8: -",     "9: -",    "10: -",        "11: -",
                              "12: -",     "13: -",     "14: -",    "15: -",   "16: -"};
    // Seventeen identifiers: the eight named parameters, then "8: -" to "16: -".
    for (int32_t i = 0; i < kNumAAXParameterIDs; ++i)
        EXPECT_STREQ(kAAXParameterIDs[i], expected[i]);
}

// One registration under an injected host fault, with the result, the assertion notes in order and
// how much of the description survived.
struct FaultCase
{
    const char* name;
    FaultPlan plan;
    AAX_Result result;
    std::vector<std::string> notes; // assertion notes in order
    size_t components;
    size_t meters;
    bool effectAdded;
};

TEST(AAXDescription, HostFaultsGiveResultCodesAndAssertionReports)
{
    // Starts from a default plan and applies one change, so each case states only the fault it
    // injects.
    auto plan = [](auto change) {
        FaultPlan p;
        change(p);
        return p;
    };
    // Missing effect or component descriptors, a missing meter property map and a refused
    // AddEffect abort with a null-object result and no effect. Other faults are reported and
    // registration finishes. A refused second AddComponent leaves two components; no map for the
    // fifth meter stops after four meters.
    const FaultCase cases[] = {
        {"no effect descriptor",
         plan([](FaultPlan& p) { p.noEffectDescriptor = true; }),
         AAX_ERROR_NULL_OBJECT,
         {},
         0,
         0,
         false},
        {"no component descriptor",
         plan([](FaultPlan& p) { p.noComponentDescriptor = true; }),
         AAX_ERROR_NULL_OBJECT,
         {"result == AAX_SUCCESS"},
         0,
         0,
         false},
        {"refused AddComponent",
         plan([](FaultPlan& p) { p.refuseAddComponent = 1; }),
         AAX_SUCCESS,
         {"err == AAX_SUCCESS"},
         2,
         66,
         true},
        {"no component property map",
         plan([](FaultPlan& p) { p.noComponentPropertyMap = 0; }),
         AAX_SUCCESS,
         {"properties"},
         3,
         66,
         true},
        {"no fifth meter property map",
         plan([](FaultPlan& p) { p.noMeterPropertyMap = 4; }),
         AAX_ERROR_NULL_OBJECT,
         {"result == AAX_SUCCESS"},
         3,
         4,
         false},
        {"refused parameters procedure",
         plan([](FaultPlan& p) { p.refuseProcPtrID = 0; }),
         AAX_SUCCESS,
         {"err == AAX_SUCCESS"},
         3,
         66,
         true},
        // Reported on its own and again with the GUI procedure, whose check covers both.
        {"refused direct-data procedure",
         plan([](FaultPlan& p) { p.refuseProcPtrID = 5; }),
         AAX_SUCCESS,
         {"err == AAX_SUCCESS", "err == AAX_SUCCESS"},
         3,
         66,
         true},
        {"refused GUI procedure",
         plan([](FaultPlan& p) { p.refuseProcPtrID = 1; }),
         AAX_SUCCESS,
         {"err == AAX_SUCCESS"},
         3,
         66,
         true},
        {"refused AddEffect",
         plan([](FaultPlan& p) { p.refuseAddEffect = true; }),
         AAX_ERROR_NULL_OBJECT,
         {"result == AAX_SUCCESS"},
         3,
         66,
         false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers afresh with the given plan and leaves the bundle's own description as it was.
        const Description d = const_cast<Bundle&>(bundle()).registerWith(c.plan);
        EXPECT_EQ(d.result, c.result);
        std::vector<std::string> notes;
        for (const auto& a : d.asserts) {
            notes.push_back(a.note);
            // Every report names the describe source file, a positive line and flags 1.
            EXPECT_EQ(a.file, "format/aax/ZUB_Wrappers/ZUB_AAX_Describe.cpp");
            EXPECT_GT(a.line, 0);
            EXPECT_EQ(a.flags, 1);
        }
        EXPECT_EQ(notes, c.notes);
        // Consecutive reports must come from different lines, so the doubled direct-data report
        // comes from two separate checks.
        for (size_t i = 1; i < d.asserts.size(); ++i)
            EXPECT_NE(d.asserts[i].line, d.asserts[i - 1].line) << "each report names its own call";
        EXPECT_EQ(d.effect.components.size(), c.components);
        EXPECT_EQ(d.effect.meters.size(), c.meters);
        EXPECT_EQ(d.effectAdded, c.effectAdded);
        // Whatever happened, the package is named.
        EXPECT_EQ(d.manufacturer, "Quendra");
        EXPECT_EQ(d.packageNames.size(), 3u);
        EXPECT_EQ(d.packageVersion, 0x10A03u);
    }
}

// Without a property map, component 1 gets no process procedure; components 0 and 2 keep theirs.
TEST(AAXDescription, ComponentWithoutPropertyMapHasNoProcessProcedure)
{
    FaultPlan plan;
    plan.noComponentPropertyMap = 1;
    const Description d = const_cast<Bundle&>(bundle()).registerWith(plan);
    ASSERT_EQ(d.effect.components.size(), 3u);
    EXPECT_NE(d.effect.components[0].processProc, nullptr);
    EXPECT_EQ(d.effect.components[1].processProc, nullptr);
    EXPECT_FALSE(d.effect.components[1].hasPropertyMap);
    EXPECT_NE(d.effect.components[2].processProc, nullptr);
}

TEST(AAXEntryPoints, AnswersOfTheLibrary)
{
    const Bundle& b = bundle();
    uint64_t version = 0;
    EXPECT_EQ(b.getSDKVersion(&version), AAX_SUCCESS);
    EXPECT_NE(version, 0u);
    EXPECT_EQ(b.getSDKVersion(nullptr), AAX_ERROR_NULL_OBJECT);
    // The out pointer is set non-null first, so the failing calls must be seen to null it.
    void* out = &version;
    EXPECT_NE(b.registerComponent(nullptr, 0, &out), AAX_SUCCESS);
    EXPECT_EQ(out, nullptr);
    out = &version;
    EXPECT_NE(b.getClassFactory(nullptr, 0, &out), AAX_SUCCESS);
    EXPECT_EQ(out, nullptr);

    // Unloading is allowed only while no instance exists. It is refused while one lives and
    // allowed again once it is destroyed.
    EXPECT_EQ(b.canUnloadNow(nullptr), AAX_SUCCESS);
    {
        Instance instance(b, Component::Stereo);
        ASSERT_TRUE(instance.ok());
        EXPECT_EQ(b.canUnloadNow(nullptr), kAAXCannotUnloadNow);
    }
    EXPECT_EQ(b.canUnloadNow(nullptr), AAX_SUCCESS);
}
