// The built bundle through the test host: its exports, host parameters and value texts, chunks,
// and the audio of each component.

#include "AAXTestSupport.h"
#include "ExportedSymbols.h"

#include <set>
#include <string>

using namespace aaxtest;

namespace {
// The eight product parameters in their own index order, used to address userEdit and hostValue by
// index. On the host they sit one place later, because host index 0 is MasterBypassID.
constexpr const char* kParameterIDs[] = {"0: Output",    "1: Mix",  "2: Decay",  "3: Damp",
                                         "4: Transpose", "5: Tune", "6: Detune", "7: Bypass"};

// Formats value through the parameters object, passes the AAX result back through result and
// returns the text. The cases below pass -1 where they expect the whole text and a positive or
// zero maxLength where they expect it cut.
std::string valueText(Instance& instance, const char* id, double value, int32_t maxLength, AAX_Result* result)
{
    AAX_CString text;
    *result = instance.params()->GetParameterStringFromValue(id, value, &text, maxLength);
    return text.Get();
}

// The value starts at -1 and the call's result is ignored, so a parameter the host does not answer
// for shows as -1 and fails any comparison with a real normalized value.
double hostValue(Instance& instance, const char* id)
{
    double value = -1;
    instance.params()->GetParameterNormalizedValue(id, &value);
    return value;
}
} // namespace

// The shared object must define exactly these seven dynamic symbols. Any extra or missing export
// fails the set comparison.
TEST(AAXBundle, ExportsOnlyTheEntryPoints)
{
    EXPECT_EQ(zubtest::definedDynamicSymbols(ZUB_AAX_BUNDLE "/Contents/x86_64-linux/ZUB Harpenfold.so"),
              (std::set<std::string>{"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
                                     "ACFCanUnloadNow", "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"}));
}

TEST(AAXBundle, HostParametersAsRegistered)
{
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    AAX_IEffectParameters* p = instance.params();
    int32_t count = 0;
    ASSERT_EQ(p->GetNumberOfParameters(&count), AAX_SUCCESS);
    // Nine parameters: the host's master bypass plus the eight of kParameterIDs.
    ASSERT_EQ(count, 9);

    struct Expected
    {
        const char* id;
        const char* name;
        int32_t type;
        int32_t steps;
        double defaultValue;
    };
    // The two bypass switches are type 0 with 2 steps and the rest type 1 with 128 steps. Defaults
    // are normalized: Output 0.5 prints as "0.0 dB" and Mix 0.25 as "25.0 %" in ValueTexts.
    const Expected expected[] = {{"MasterBypassID", "Master Bypass", 0, 2, 0.0},
                                 {"0: Output", "0: Output", 1, 128, 0.5},
                                 {"1: Mix", "1: Mix", 1, 128, 0.25},
                                 {"2: Decay", "2: Decay", 1, 128, 0.25},
                                 {"3: Damp", "3: Damp", 1, 128, 0.25},
                                 {"4: Transpose", "4: Transpose", 1, 128, 0.5},
                                 {"5: Tune", "5: Tune", 1, 128, 0.5},
                                 {"6: Detune", "6: Detune", 1, 128, 0.0},
                                 {"7: Bypass", "7: Bypass", 0, 2, 0.0}};
    // GetParameterIDFromIndex must return these in table order, so a product parameter n is host
    // index n + 1.
    for (int32_t i = 0; i < 9; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        AAX_CString id, name;
        ASSERT_EQ(p->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
        EXPECT_STREQ(id.Get(), e.id);
        ASSERT_EQ(p->GetParameterName(e.id, &name), AAX_SUCCESS);
        EXPECT_STREQ(name.Get(), e.name);
        // Both start at -1, so a call that writes nothing fails the comparison.
        int32_t type = -1, steps = -1;
        p->GetParameterType(e.id, &type);
        p->GetParameterNumberOfSteps(e.id, &steps);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(steps, e.steps);
        double value = -1;
        p->GetParameterDefaultNormalizedValue(e.id, &value);
        EXPECT_DOUBLE_EQ(value, e.defaultValue);
        // A fresh instance must already hold its default as the current value, not just report it
        // as the default.
        EXPECT_DOUBLE_EQ(hostValue(instance, e.id), e.defaultValue);
        bool automatable = false;
        p->GetParameterIsAutomatable(e.id, &automatable);
        EXPECT_TRUE(automatable);
    }
}

// Output covers 0 to 1 as "-oo dB" to "12.0 dB", with 0.5 at "0.0 dB". A maxLength of 3 cuts "-oo
// dB" to "-oo" and 0 gives "", and both still succeed. The unnamed slot "12: -" formats as two
// spaces.
TEST(AAXBundle, ValueTexts)
{
    Instance instance(bundle(), Component::Mono);
    ASSERT_TRUE(instance.ok());
    const struct
    {
        const char* id;
        double value;
        int32_t maxLength;
        const char* text;
    } cases[] = {
        {"0: Output", 0.0, -1, "-oo dB"},   {"0: Output", 0.5, 31, "0.0 dB"},
        {"0: Output", 1.0, -1, "12.0 dB"},  {"0: Output", 0.0, 3, "-oo"},
        {"0: Output", 0.0, 0, ""},          {"1: Mix", 0.25, -1, "25.0 %"},
        {"3: Damp", 1.0, -1, "100.0 %"},    {"4: Transpose", 0.5, -1, "0"},
        {"4: Transpose", 0.0, -1, "24 b"},  {"5: Tune", 0.0, -1, "-100.0 c"},
        {"6: Detune", 0.5, -1, "50.0 %"},   {"7: Bypass", 1.0, -1, "bypassed "},
        {"7: Bypass", 0.0, -1, "process "}, {"12: -", 0.3, -1, "  "},
    };
    for (const auto& c : cases) {
        AAX_Result result = 0;
        EXPECT_EQ(valueText(instance, c.id, c.value, c.maxLength, &result), c.text)
            << c.id << " " << c.value << " max " << c.maxLength;
        EXPECT_EQ(result, AAX_SUCCESS);
    }
    // Rejected here: MasterBypassID, "8:-" without its space, "17: -" past the seventeen
    // identifiers, the empty string and null.
    for (const char* unknown : {"MasterBypassID", "8:-", "17: -", "", static_cast<const char*>(nullptr)}) {
        AAX_CString text;
        EXPECT_EQ(instance.params()->GetParameterStringFromValue(unknown, 0.5, &text, -1),
                  AAX_ERROR_INVALID_PARAMETER_ID)
            << (unknown ? unknown : "null");
    }
    AAX_CString text;
    // UpdateParameterNormalizedValue rejects a null identifier and an unknown one in the same way.
    EXPECT_EQ(instance.params()->UpdateParameterNormalizedValue(nullptr, 0.5, AAX_eUpdateSource_Unspecified),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(instance.params()->UpdateParameterNormalizedValue("bogus", 0.5, AAX_eUpdateSource_Unspecified),
              AAX_ERROR_INVALID_PARAMETER_ID);
}

// With Mix at 1.0, each output channel's first sample past silence must land at its arrival index
// with its value. Mono arrives at 213 at half the stereo value. Stereo and mono-to-stereo give 226
// on the left and 213 on the right.
TEST(AAXBundle, ImpulseThroughEachComponent)
{
    const struct
    {
        Component component;
        std::vector<int32_t> arrivals;
        std::vector<float> values;
    } cases[] = {
        {Component::Mono, {213}, {0.5f * 0.13922f}},
        {Component::Stereo, {226, 213}, {0.13922f, 0.13922f}},
        {Component::MonoToStereo, {226, 213}, {0.13922f, 0.13922f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.component));
        Instance instance(bundle(), c.component);
        ASSERT_TRUE(instance.ok());
        instance.userEdit("1: Mix", 1.0);
        const Rendered r = renderImpulse(instance, 1024);
        // One output channel for Mono and two for the other components.
        ASSERT_EQ(r.out.size(), c.arrivals.size());
        for (size_t ch = 0; ch < r.out.size(); ++ch) {
            const int32_t at = firstArrival(r.out[ch]);
            EXPECT_EQ(at, c.arrivals[ch]) << "channel " << ch;
            // The value is checked only when firstArrival reports a positive index.
            if (at > 0) {
                EXPECT_NEAR(r.out[ch][size_t(at)], c.values[ch], 1e-5f);
            }
        }
    }
}

TEST(AAXBundle, MetersAndMasterBypass)
{
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    std::vector<float> left(64, 0.0f), right(64, 0.0f), outL(64), outR(64);
    left[3] = -0.25f;
    right[5] = 0.9f; // only the left input is metered
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    instance.render(in, out, 64);
    // Meter 0 holds the absolute peak of the left input: -0.25 at sample 3 reads 0.25.
    EXPECT_FLOAT_EQ(instance.meter(0), 0.25f);
    float outPeak = 0;
    for (float v : outL)
        outPeak = std::max(outPeak, std::fabs(v));
    // Meter 1 must equal the peak of the left output alone.
    EXPECT_FLOAT_EQ(instance.meter(1), outPeak);
    for (int32_t i = 2; i < 66; ++i)
        EXPECT_EQ(instance.meter(i), 0.0f) << "custom meter " << i << " is never written";

    // With master bypass on, both outputs must equal their inputs exactly. Meters 0 and 1 then
    // both read 0.5, the peak of the unchanged left signal.
    instance.userEdit("MasterBypassID", 1.0);
    left[3] = 0.5f;
    instance.render(in, out, 64);
    EXPECT_EQ(outL, left);
    EXPECT_EQ(outR, right);
    EXPECT_FLOAT_EQ(instance.meter(0), 0.5f);
    EXPECT_FLOAT_EQ(instance.meter(1), 0.5f);
    float value = -1;
    // mtrO is meter table position 1, so this reads the same output meter through the host's meter
    // query.
    EXPECT_EQ(instance.GetCurrentMeterValue(AAX_FourCC("mtrO"), &value), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

// Two chunks: index 0 is the controls chunk and index 1 the product chunk.
TEST(AAXBundle, ChunkListAndSizes)
{
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    AAX_IEffectParameters* p = instance.params();
    int32_t count = 0;
    EXPECT_EQ(p->GetNumberOfChunks(&count), AAX_SUCCESS);
    EXPECT_EQ(count, 2);
    const struct
    {
        int32_t index;
        AAX_CTypeID id;
        AAX_Result result;
    } ids[] = {{0, kElck, AAX_SUCCESS},
               {1, kAll, AAX_SUCCESS},
               {2, 0, AAX_ERROR_INVALID_CHUNK_INDEX},
               {-1, 0, AAX_ERROR_INVALID_CHUNK_INDEX}};
    for (const auto& c : ids) {
        // The id starts at a recognisable junk value, so the out-of-range rows prove the call
        // overwrites it with 0.
        AAX_CTypeID id = 0x12345678;
        EXPECT_EQ(p->GetChunkIDFromIndex(c.index, &id), c.result);
        EXPECT_EQ(id, c.id) << c.index;
    }
    // The size starts at 99 to show that an unknown chunk id resets it to 0.
    uint32_t size = 99;
    EXPECT_EQ(p->GetChunkSize(AAX_FourCC("xxxx"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(p->GetChunkSize(kAll, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 1329u);
    AAX_Result result = 0;
    instance.getChunk(AAX_FourCC("xxxx"), &result);
    EXPECT_EQ(result, AAX_ERROR_INVALID_CHUNK_ID);
}

// Parameters edited on one instance must survive the product chunk into a second instance within
// 1e-6. Reading the chunk back from the second instance must reproduce the same bytes.
TEST(AAXBundle, ProductChunkBytesAndRoundTrip)
{
    Instance first(bundle(), Component::Stereo);
    ASSERT_TRUE(first.ok());
    // Transpose is set to 0.5 + 3/48 = 0.5625, off its default of 0.5.
    const double values[] = {0.75, 0.6, 0.4, 0.1, 0.5 + 3.0 / 48, 0.3, 0.2, 0.0};
    for (int32_t i = 0; i < 8; ++i)
        first.userEdit(kParameterIDs[i], values[i]);
    AAX_Result result = 0;
    const auto record = first.getChunk(kAll, &result);
    ASSERT_EQ(result, AAX_SUCCESS);
    const auto data = Instance::chunkData(record);
    ASSERT_EQ(data.size(), 1329u);
    // The first and last eight bytes of the 1329-byte image are fixed whatever the parameter
    // values.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x02, 0x7A, 0x46, 0x68, 0x51}));
    EXPECT_EQ(std::vector<uint8_t>(data.end() - 8, data.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x30, 0x00}));
    const auto* head = reinterpret_cast<const AAX_SPlugInChunk*>(record.data());
    // The record's header must give the image's own size and the product chunk's id.
    EXPECT_EQ(head->fSize, 1329);
    EXPECT_EQ(head->fChunkID, kAll);

    Instance second(bundle(), Component::Stereo);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.setChunk(kAll, data), AAX_SUCCESS);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(hostValue(second, kParameterIDs[i]), values[i], 1e-6) << kParameterIDs[i];
    const auto again = Instance::chunkData(second.getChunk(kAll, &result));
    EXPECT_EQ(again, data);
}

TEST(AAXBundle, ProductChunkRefusals)
{
    Instance source(bundle(), Component::Mono);
    ASSERT_TRUE(source.ok());
    source.userEdit("2: Decay", 0.8);
    AAX_Result result = 0;
    const auto good = Instance::chunkData(source.getChunk(kAll, &result));
    ASSERT_EQ(good.size(), 1329u);

    auto swapped = good; // every 32-bit field of the image in the other byte order
    // The two words at offsets 0 and 4 are reversed first, then nine words at offsets 13 to 45.
    for (size_t at = 0; at + 4 <= 8; at += 4)
        std::reverse(swapped.begin() + long(at), swapped.begin() + long(at) + 4);
    auto reverseWord = [&swapped](size_t at) {
        std::reverse(swapped.begin() + long(at), swapped.begin() + long(at) + 4);
    };
    for (size_t at = 8 + 5; at < 8 + 41; at += 4)
        reverseWord(at);
    // This walks the records from offset 49. Each record's length is read from the unswapped image
    // at chunk + 4, its three 12-byte header words are reversed, and for a 20-byte payload so are
    // the words at +12 and +24. The walk stops before the final eight bytes (1329 - 8 = 1321).
    for (size_t chunk = 49; chunk + 12 <= 1321;) {
        int32_t dataSize = 0;
        std::memcpy(&dataSize, good.data() + chunk + 4, 4);
        for (size_t f = 0; f < 12; f += 4)
            reverseWord(chunk + f);
        if (dataSize == 20) {
            reverseWord(chunk + 12);
            reverseWord(chunk + 24);
        }
        chunk += 12 + size_t(dataSize);
    }

    // 1000 bytes cuts the image short; padding to 1400 bytes leaves the image followed by 71 zero
    // bytes.
    auto truncated = good;
    truncated.resize(1000);
    auto longer = good;
    longer.resize(1400, 0);
    auto payloadLie = good;
    payloadLie[8 + 21] = 0xFF;

    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
        AAX_Result result;
        double decay; // host value of "2: Decay" afterwards
    } cases[] = {
        {"empty", {}, AAX_ERROR_NOT_INITIALIZED, 0.25},
        {"11 bytes", std::vector<uint8_t>(11, 0), AAX_ERROR_NOT_INITIALIZED, 0.25},
        {"12 zero bytes", std::vector<uint8_t>(12, 0), AAX_SUCCESS, 0.25},
        {"truncated image", truncated, AAX_ERROR_INCORRECT_CHUNK_SIZE, 0.25},
        {"size field past the image", longer, AAX_ERROR_INCORRECT_CHUNK_SIZE, 0.25},
        {"payload size that disagrees", payloadLie, AAX_ERROR_INCORRECT_CHUNK_SIZE, 0.25},
        {"noise", std::vector<uint8_t>(1329, 0xEE), AAX_SUCCESS, 0.25},
        {"byte-swapped image", swapped, AAX_SUCCESS, 0.8},
        {"good image", good, AAX_SUCCESS, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instance target(bundle(), Component::Mono);
        ASSERT_TRUE(target.ok());
        EXPECT_EQ(target.setChunk(kAll, c.data), c.result);
        EXPECT_NEAR(hostValue(target, "2: Decay"), c.decay, 1e-6);
    }

    Instance target(bundle(), Component::Mono);
    // A record whose header claims -5 bytes is refused by size before any payload is read.
    std::vector<uint8_t> record(kAAXChunkHeaderBytes + 8, 0);
    reinterpret_cast<AAX_SPlugInChunk*>(record.data())->fSize = -5;
    EXPECT_EQ(target.setChunkRecord(kAll, record), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(target.params()->SetChunk(kAll, nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(target.setChunk(AAX_FourCC("xxxx"), good), AAX_ERROR_INVALID_CHUNK_ID);
}

// The host buffer claims 1328 bytes, one short of the image. The call must fail and leave every
// byte after the header at its 0xCC fill, so nothing is written partially.
TEST(AAXBundle, ProductChunkNeverWritesPastTheHostBuffer)
{
    Instance instance(bundle(), Component::Mono);
    ASSERT_TRUE(instance.ok());
    std::vector<uint8_t> buffer(kAAXChunkHeaderBytes + 2000, 0xCC);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(buffer.data());
    chunk->fSize = 1328;
    EXPECT_EQ(instance.params()->GetChunk(kAll, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    for (size_t i = kAAXChunkHeaderBytes; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xCC) << i;
    EXPECT_EQ(instance.params()->GetChunk(kAll, nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST(AAXBundle, ControlsChunkRoundTripAndDamage)
{
    Instance first(bundle(), Component::Stereo);
    ASSERT_TRUE(first.ok());
    AAX_IEffectParameters* p = first.params();

    // The controls chunk is handed out only at the size last reported.
    std::vector<uint8_t> buffer(kAAXChunkHeaderBytes + 4096, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(buffer.data());
    chunk->fSize = 4096;
    EXPECT_EQ(p->GetChunk(kElck, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);

    first.userEdit("3: Damp", 0.7);
    first.userEdit("MasterBypassID", 1.0);
    AAX_Result result = 0;
    const auto record = first.getChunk(kElck, &result);
    ASSERT_EQ(result, AAX_SUCCESS);
    const auto* head = reinterpret_cast<const AAX_SPlugInChunk*>(record.data());
    EXPECT_STREQ(head->fName, "Complete Controls State");
    // The controls chunk carries the master bypass too, so the second instance gets both Damp 0.7
    // and bypass 1.0.
    const auto data = Instance::chunkData(record);

    Instance second(bundle(), Component::Stereo);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.setChunk(kElck, data), AAX_SUCCESS);
    EXPECT_NEAR(hostValue(second, "3: Damp"), 0.7, 1e-6);
    EXPECT_DOUBLE_EQ(hostValue(second, "MasterBypassID"), 1.0);

    Instance third(bundle(), Component::Stereo);
    // Empty, 7-byte and one-byte-short images are each refused.
    for (size_t cut : {size_t(0), size_t(7), data.size() - 1}) {
        const std::vector<uint8_t> shortened(data.begin(), data.begin() + long(cut));
        EXPECT_EQ(third.setChunk(kElck, shortened), AAX_ERROR_INCORRECT_CHUNK_SIZE) << cut;
    }
    auto badLength = data;
    // Byte 8 is overwritten with 200 so the first identifier's length runs past the data.
    badLength[8] = 200; // first identifier claims to run past the end
    EXPECT_EQ(third.setChunk(kElck, badLength), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    // After all the refused loads, Damp keeps its 0.25 default, so no failed load applied part of
    // its data.
    EXPECT_NEAR(hostValue(third, "3: Damp"), 0.25, 1e-6);
}
