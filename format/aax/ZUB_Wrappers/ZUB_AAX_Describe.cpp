/*
 * Describes the plug-in to the AAX host, from the collection passed to GetEffectDescriptions. That
 * function builds one effect descriptor and adds three process components: mono, stereo and
 * mono-to-stereo. All three share the same audio, MIDI, data-port and private-data fields; they
 * differ in stem formats, native plug-in ID and process procedure. The descriptor also registers
 * the creation procedures for the parameters, direct-data and GUI objects, and describes each
 * meter. Parameter ID strings and meter type IDs come from tables built when the library loads. A
 * failed call is reported to the AAX assert log with its line number, and description then
 * continues.
 */
#include "ZUB_AAX_Describe.h"

#include "ZUB_AAX_DirectData.h"
#include "ZUB_AAX_Layout.h"
#include "ZUB_AAX_Process.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"
#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "AAX_IDescription.h"
#include "AAX_Library.h"

#include "ZUBHarpenfoldEditor.h"
#include "ZUBParameters.h"
#include "ZUBPluginVersion.h"

#include <cstdio>
#include <cstring>

namespace {
// Backing storage for kAAXParameterIDs. That array holds only the addresses of these rows, so the
// text exists once gParameterIDTable's constructor has run at load.
char gParameterIDText[kNumAAXParameterIDs][32];

struct ParameterIDTable
{
    ParameterIDTable()
    {
        // Each ID reads "index: name". For example, index 3 with name N gives "3: N". Text past 31
        // characters is cut, and the last byte is always the terminator.
        for (int32_t index = 0; index < kNumAAXParameterIDs; ++index) {
            char name[kParameterNameBytes] = {};
            getParameterName(index, name);
            char scratch[32];
            std::snprintf(scratch, sizeof scratch, "%d: %s", int(index), name);
            scratch[31] = 0;
            std::memcpy(gParameterIDText[index], scratch, sizeof scratch);
        }
    }
};
const ParameterIDTable gParameterIDTable;

// Packs four characters into one type ID, first character in the top byte. For example,
// fourCC('a','b','c','d') gives 0x61626364.
constexpr AAX_CTypeID fourCC(char a, char b, char c, char d)
{
    return (AAX_CTypeID(uint8_t(a)) << 24) | (AAX_CTypeID(uint8_t(b)) << 16) |
           (AAX_CTypeID(uint8_t(c)) << 8) | AAX_CTypeID(uint8_t(d));
}

constexpr char kMeterLetters[] = "ABCDEFGHIJKLMNOPRSTUWQXYZV";
static_assert(sizeof kMeterLetters - 1 == 26);

// The constructor writes 66 IDs in order: two single meters, then a group of 26 and a group of 6,
// and then the same two group sizes again under a different third letter.
struct MeterTable
{
    AAX_CTypeID ids[kNumMeters] = {};
    constexpr MeterTable()
    {
        int32_t at = 0;
        ids[at++] = fourCC('m', 't', 'r', 'I');
        ids[at++] = fourCC('m', 't', 'r', 'O');
        for (int32_t i = 0; i < 26; ++i)
            ids[at++] = fourCC('m', 't', 'c', kMeterLetters[i]);
        for (int32_t i = 0; i < 6; ++i)
            ids[at++] = fourCC('m', 'r', 'c', char('A' + i));
        for (int32_t i = 0; i < 26; ++i)
            ids[at++] = fourCC('m', 't', 't', kMeterLetters[i]);
        for (int32_t i = 0; i < 6; ++i)
            ids[at++] = fourCC('m', 'r', 't', char('A' + i));
    }
};
constexpr MeterTable kMeterTable;

constexpr const char* kAssertResult = "err == AAX_SUCCESS";

// The shared sink for failed calls. AAX_eAssertFlags_Log makes the failure a logged entry, tagged
// with the given line and note.
void report(int32_t line, const char* note)
{
    AAX_ReportAssertFailure(kDescribeSourcePath, line, note, AAX_eAssertFlags_Log);
}

// Reports a failed call with the line it was made on.
#define ZUB_AAX_CHECK(call, note)                                                                            \
    do {                                                                                                     \
        if ((call) != AAX_SUCCESS)                                                                           \
            report(__LINE__, note);                                                                          \
    } while (false)

// The values that differ between the three components; describeComponent adds everything else
// identically.
struct ComponentKind
{
    AAX_CPropertyValue inputStem;
    AAX_CPropertyValue outputStem;
    AAX_CTypeID nativeID;
    AAX_CProcessProc proc;
};

void describeComponent(AAX_IComponentDescriptor* component, const ComponentKind& kind)
{
    // A null descriptor is skipped silently; describeEffect has already checked the one it passes.
    if (!component)
        return;
    ZUB_AAX_CHECK(component->AddAudioIn(kFieldAudioIn), kAssertResult);
    ZUB_AAX_CHECK(component->AddAudioOut(kFieldAudioOut), kAssertResult);
    ZUB_AAX_CHECK(component->AddAudioBufferLength(kFieldBufferLength), kAssertResult);
    ZUB_AAX_CHECK(component->AddSampleRate(kFieldSampleRate), kAssertResult);
    ZUB_AAX_CHECK(component->AddMeters(kFieldMeters, kMeterIDs, kNumMeters), kAssertResult);

    ZUB_AAX_CHECK(
        component->AddMIDINode(kFieldMIDINode, AAX_eMIDINodeType_LocalInput, "ZUB Harpenfold", 0xFFFF),
        "err == 0");
    ZUB_AAX_CHECK(
        component->AddMIDINode(kFieldTransportNode, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF),
        "err == 0");

    ZUB_AAX_CHECK(component->AddDataInPort(kFieldMasterBypass, 4, AAX_eDataInPortType_Buffered),
                  kAssertResult);
    // One buffered 4-byte data-in port per host parameter, numbered on from
    // kFieldFirstParameterPort.
    for (int32_t k = 0; k < kNumParameters; ++k)
        component->AddDataInPort(kFieldFirstParameterPort + k, 4, AAX_eDataInPortType_Buffered);

    // Private data blocks are sized from the shared types, so the process procedures and the
    // direct-data timer agree on the layout.
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldSharedState, int32_t(sizeof(SharedStateBlock)), 0),
                  kAssertResult);
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldLastSampleRate, 4, 0), kAssertResult);
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldLatency, 4, 0), kAssertResult);
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldEngine, int32_t(sizeof(ZUB_AAX_EngineBlock)), 0),
                  kAssertResult);
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldMessages, int32_t(sizeof(MessageBlock)), 0), kAssertResult);
    ZUB_AAX_CHECK(component->AddPrivateData(kFieldSpareMessages, int32_t(sizeof(MessageBlock)), 0),
                  kAssertResult);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Without a property map no process procedure is added. The component still carries its fields
    // and is still passed to AddComponent.
    if (!properties) {
        report(__LINE__, "properties");
        return;
    }
    properties->AddProperty(AAX_eProperty_ManufacturerID, AAX_CPropertyValue(AAX_FourCC("ZUBq")));
    properties->AddProperty(AAX_eProperty_ProductID, AAX_CPropertyValue(AAX_FourCC("QhFz")));
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    properties->AddProperty(AAX_eProperty_InputStemFormat, kind.inputStem);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, kind.outputStem);
    properties->AddProperty(AAX_eProperty_PlugInID_Native, AAX_CPropertyValue(kind.nativeID));
    properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, AAX_CPropertyValue(AAX_FourCC("HFza")));

    // The property map carries the stem formats and plug-in IDs that tell this component apart
    // from the other two.
    ZUB_AAX_CHECK(component->AddProcessProc_Native(kind.proc, properties, nullptr, nullptr, nullptr),
                  kAssertResult);
}

// AddProcPtr takes untyped pointers, so each creation function is converted to void* here.
template <typename Proc> void* procPointer(Proc proc)
{
    return reinterpret_cast<void*>(proc);
}
} // namespace

const char* const kAAXParameterIDs[kNumAAXParameterIDs] = {
    gParameterIDText[0],  gParameterIDText[1],  gParameterIDText[2],  gParameterIDText[3],
    gParameterIDText[4],  gParameterIDText[5],  gParameterIDText[6],  gParameterIDText[7],
    gParameterIDText[8],  gParameterIDText[9],  gParameterIDText[10], gParameterIDText[11],
    gParameterIDText[12], gParameterIDText[13], gParameterIDText[14], gParameterIDText[15],
    gParameterIDText[16]};

const bool kParameterPortEnabled[kNumParameters] = {true, true, true, true, true, true, true, true};

// Every one of the 64 entries is -1.
const int32_t kMeterParameterMap[64] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Copies the load-time table into the exported array, in the same order as the meter descriptions
// below.
const AAX_CTypeID kMeterIDs[66] = {
#define M(i) kMeterTable.ids[i]
    M(0),  M(1),  M(2),  M(3),  M(4),  M(5),  M(6),  M(7),  M(8),  M(9),  M(10), M(11), M(12), M(13),
    M(14), M(15), M(16), M(17), M(18), M(19), M(20), M(21), M(22), M(23), M(24), M(25), M(26), M(27),
    M(28), M(29), M(30), M(31), M(32), M(33), M(34), M(35), M(36), M(37), M(38), M(39), M(40), M(41),
    M(42), M(43), M(44), M(45), M(46), M(47), M(48), M(49), M(50), M(51), M(52), M(53), M(54), M(55),
    M(56), M(57), M(58), M(59), M(60), M(61), M(62), M(63), M(64), M(65)
#undef M
};

void describeMonoComponent(AAX_IComponentDescriptor* component)
{
    describeComponent(component,
                      {AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, AAX_FourCC("HFzm"), &processMonoToMono});
}

void describeStereoComponent(AAX_IComponentDescriptor* component)
{
    describeComponent(component, {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, AAX_FourCC("HFzs"),
                                  &processStereoToStereo});
}

void describeMonoToStereoComponent(AAX_IComponentDescriptor* component)
{
    describeComponent(
        component, {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, AAX_FourCC("HFzx"), &processMonoToStereo});
}

AAX_Result describeEffect(AAX_IEffectDescriptor* effect)
{
    if (!effect)
        return AAX_ERROR_NULL_OBJECT;
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    if (!component)
        return AAX_ERROR_NULL_OBJECT;

    effect->AddName("ZUB Harpenfold");
    effect->AddCategory(kEffectCategoryReverb);

    // The same component descriptor is filled and added three times, each time with the next
    // variant's stem formats, ID and procedure.
    describeMonoComponent(component);
    ZUB_AAX_CHECK(effect->AddComponent(component), kAssertResult);
    describeStereoComponent(component);
    ZUB_AAX_CHECK(effect->AddComponent(component), kAssertResult);
    describeMonoToStereoComponent(component);
    ZUB_AAX_CHECK(effect->AddComponent(component), kAssertResult);

    ZUB_AAX_CHECK(effect->AddProcPtr(procPointer(&ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::create),
                                     kAAX_ProcPtrID_Create_EffectParameters),
                  kAssertResult);
    effect->AddResourceInfo(AAX_eResourceType_PageTable, kPageTableResource);
    // The GUI procedure's check also covers the direct-data result: a refused direct-data
    // procedure is reported twice.
    const AAX_Result directData =
        effect->AddProcPtr(procPointer(&ZUB_AAX_DirectData::create), kAAX_ProcPtrID_Create_EffectDirectData);
    if (directData != AAX_SUCCESS)
        report(__LINE__, kAssertResult);
    const AAX_Result gui = effect->AddProcPtr(procPointer(&ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::create),
                                              kAAX_ProcPtrID_Create_EffectGUI);
    if (directData != AAX_SUCCESS || gui != AAX_SUCCESS)
        report(__LINE__, kAssertResult);

    // Meters 0 and 1 get the input and output types. Every other meter gets the Other type with
    // ballistics set to 1 and the name "Custom". If a property map fails, the function returns an
    // error and the meters already described stay.
    for (int32_t i = 0; i < kNumMeters; ++i) {
        AAX_IPropertyMap* properties = effect->NewPropertyMap();
        if (!properties)
            return AAX_ERROR_NULL_OBJECT;
        const char* name = "Custom";
        if (i < 2) {
            name = i == 0 ? "Input" : "Output";
            properties->AddProperty(AAX_eProperty_Meter_Type,
                                    i == 0 ? AAX_eMeterType_Input : AAX_eMeterType_Output);
            properties->AddProperty(AAX_eProperty_Meter_Orientation, 0);
        } else {
            properties->AddProperty(AAX_eProperty_Meter_Type, AAX_eMeterType_Other);
            properties->AddProperty(AAX_eProperty_Meter_Orientation, 0);
            properties->AddProperty(AAX_eProperty_Meter_Ballistics, 1);
        }
        effect->AddMeterDescription(kMeterIDs[i], name, properties);
    }
    return AAX_SUCCESS;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    // The editor library is shared by the three plug-ins: it learns here, once and before any
    // instance can open a window, that it is the AAX one (the configuration menu's version text,
    // the rear panel's credit line).
    static const bool formatNamed =
        (setPluginFormat(ZUBPluginFormat::aax), setPluginFormatCredit(kCreditAAX), true);
    (void)formatNamed;
    // Starts as an error, so a collection that yields no descriptor makes the call fail. The
    // manufacturer and package details below are still set.
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    if (AAX_IEffectDescriptor* effect = collection->NewDescriptor()) {
        result = describeEffect(effect);
        // The effect is added to the collection only when it was fully described; either failure
        // is reported once with this function's line.
        if (result == AAX_SUCCESS)
            result = collection->AddEffect(kEffectIdentifier, effect);
        if (result != AAX_SUCCESS)
            report(__LINE__, "result == AAX_SUCCESS");
    }
    collection->SetManufacturerName("Quendra");
    collection->AddPackageName("ZUB Harpenfold - Sympathetic String Reverb");
    collection->AddPackageName("ZUB Harpenfold");
    collection->AddPackageName("ZUB Harpenfold");
    collection->SetPackageVersion(kPackageVersion);
    return result;
}
