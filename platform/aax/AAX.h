#pragma once

// Basic types of the AAX stand-in: result codes, type identifiers, property and stem-format
// values, the chunk record and a small string. Written for this project from what the plug-in
// needs of the platform; every host of this stand-in speaks the same definitions.

#include <cstddef>
#include <cstdint>
#include <string>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;    // four-character code, first character most significant
using AAX_CFieldIndex = int32_t; // field number of an algorithm context
using AAX_CPropertyValue = int32_t;
using AAX_CParamID = const char*; // parameter identifier text

enum AAX_EResult : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_INVALID_ARGUMENT = -20002,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_DUPLICATE_ID = -20009,
    AAX_ERROR_NOT_INITIALIZED = -20011,
    AAX_ERROR_UNIMPLEMENTED = -20013,
    AAX_ERROR_UNKNOWN_EXCEPTION = -20014,
    AAX_ERROR_PORT_ID_OUT_OF_RANGE = -20016,
};

constexpr AAX_CTypeID AAX_FourCC(const char (&text)[5])
{
    return (AAX_CTypeID(uint8_t(text[0])) << 24) | (AAX_CTypeID(uint8_t(text[1])) << 16) |
           (AAX_CTypeID(uint8_t(text[2])) << 8) | AAX_CTypeID(uint8_t(text[3]));
}

// Component properties (values of AAX_IPropertyMap::AddProperty).
enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,
    AAX_eProperty_Meter_Ballistics = 202,
};

enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 0x10002,
};

enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
    AAX_eMeterType_Other = 5,
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_Transport = 3,
};

enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Unbuffered = 0,
    AAX_eDataInPortType_Buffered = 1,
};

// Ids of the create procedures an effect description adds with AddProcPtr.
enum AAX_EProcPtrID : int32_t
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
    kAAX_ProcPtrID_Create_EffectDirectData = 5,
};

enum AAX_EResourceType : int32_t
{
    AAX_eResourceType_PageTable = 1,
};

// Who caused a host parameter update (AAX_IEffectParameters::UpdateParameterNormalizedValue).
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3,
};

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

// What the native pointer of a view container (AAX_IViewContainer::GetPtr) is. The first four are
// the platforms' own windows; the last two are this stand-in's for Linux.
enum AAX_EViewContainerType : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3,
    // An X11 window id (as uintptr_t); the container lends the host's run loop with it.
    AAX_eViewContainer_Type_X11Window = 4,
    // No native window: the view lives in memory (tests).
    AAX_eViewContainer_Type_Headless = 5,
};

// Keys and buttons held during a click the plug-in hands to the host
// (AAX_IViewContainer::HandleParameterMouseDown), as a PC keyboard names them.
enum AAX_EModifiers : uint32_t
{
    AAX_eModifiers_None = 0,
    AAX_eModifiers_WindowsKey = 2, // the Windows (Super) key
    AAX_eModifiers_Alt = 4,
    AAX_eModifiers_Control = 8,
    AAX_eModifiers_SecondaryButton = 16, // the right mouse button
};

// Flags of an assertion report (AAX_IHostServices::HandleAssertFailure).
enum AAX_EAssertFlags : int32_t
{
    AAX_eAssertFlags_Log = 1,
};

// One block of plug-in state kept in the host's project: a 56-byte head and the data. The host
// allocates kAAXChunkHeaderBytes + the size the plug-in reports, and sets fSize to the number of
// bytes it allocated for fData before it asks the plug-in to fill the chunk; the plug-in then sets
// fSize to the bytes it wrote. On restore fSize is the number of bytes in fData.
// fData is a flexible array member (a GNU extension of C++ that g++ and clang share): its bytes
// are the fSize bytes after the head, so reads and writes of them are in bounds for the
// sanitizers, as they would not be for an array of a declared size that the data runs past.
struct AAX_SPlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    char fName[32];
    char fData[];
};
constexpr size_t kAAXChunkHeaderBytes = offsetof(AAX_SPlugInChunk, fData);
static_assert(kAAXChunkHeaderBytes == 56 && sizeof(AAX_SPlugInChunk) == 56);

// A text handed across the interface (identifiers, names, value strings).
class AAX_CString
{
public:
    AAX_CString() = default;
    explicit AAX_CString(const char* text) { Set(text); }
    void Set(const char* text) { value.assign(text ? text : ""); }
    const char* Get() const { return value.c_str(); }
    uint32_t Length() const { return uint32_t(value.size()); }
    void Clear() { value.clear(); }
    bool operator==(const char* text) const { return text && value == text; }

private:
    std::string value;
};

// 2-D size in the host's order: vertical first.
struct AAX_Point
{
    float vert = 0;
    float horz = 0;
};
