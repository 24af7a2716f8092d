/*
 * Answers the host's parameter calls from a parameter manager and a packet dispatcher. Lookups go
 * by identifier, and value changes mark the parameter dirty so GenerateCoefficients can dispatch
 * it. One controls chunk holds every parameter's normalized value. Initialize links the manager to
 * the host's automation delegate and the dispatcher to the controller before EffectInit runs, and
 * Uninitialize unlinks both. Reading a chunk walks the whole record before any value is applied,
 * and a relaxed atomic counter counts host updates that really changed a value.
 */
#include "AAX_CEffectParameters.h"

#include "AAX_IHost.h"
#include "AAX_Library.h"

#include <cmath>
#include <cstring>

namespace {
// Controls chunk data, little-endian: int32 version, int32 count, then per parameter
// uint8 identifier length, the identifier bytes, float64 normalized value.
constexpr int32_t kControlsChunkVersion = 1;
// Data head: version and count, four bytes each.
constexpr int32_t kControlsChunkHead = 8;
// Largest count a read accepts; larger counts are refused before the entries are walked.
constexpr int32_t kMaxControlsChunkEntries = 4096;

// Bytes of one entry: length byte, identifier, eight-byte double. For example, "gain" gives 1 + 4
// + 8 = 13.
int32_t entryBytes(const char* id)
{
    return 1 + int32_t(std::strlen(id)) + 8;
}

// Looks a parameter up and hands it and the output to `read`; the shared answers for an unknown
// identifier and a missing output.
template <typename Out, typename Read>
AAX_Result readParameter(const AAX_CParameterManager& manager, AAX_CParamID id, Out* out, Read read)
{
    // The identifier is checked before the output, so an unknown identifier is reported even when
    // the output is null.
    const AAX_IParameter* parameter = manager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!out)
        return AAX_ERROR_NULL_OBJECT;
    read(*parameter, *out);
    return AAX_SUCCESS;
}
} // namespace

AAX_CEffectParameters::AAX_CEffectParameters()
{
    AAX_ObjectCreated();
}

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    AAX_ObjectDestroyed();
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* hostController,
                                             AAX_IAutomationDelegate* hostAutomation)
{
    controller = hostController;
    automation = hostAutomation;
    // The delegate and the dispatcher are linked before EffectInit, so the subclass starts with
    // both in place.
    mParameterManager.SetAutomationDelegate(automation);
    mPacketDispatcher.Initialize(controller, &mParameterManager);
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    mParameterManager.SetAutomationDelegate(nullptr);
    // The dispatcher keeps the manager but loses the controller.
    mPacketDispatcher.Initialize(nullptr, &mParameterManager);
    automation = nullptr;
    controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_CString* id) const
{
    // A null parameter for the index is answered as an unknown identifier.
    const AAX_IParameter* parameter = mParameterManager.GetParameter(index);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    id->Set(parameter->Identifier());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_CString* name) const
{
    return readParameter(mParameterManager, id, name,
                         [](const AAX_IParameter& p, auto& o) { o.Set(p.Name()); });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const
{
    return readParameter(mParameterManager, id, value,
                         [](const AAX_IParameter& p, auto& o) { o = p.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const
{
    return readParameter(mParameterManager, id, value,
                         [](const AAX_IParameter& p, auto& o) { o = p.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const
{
    return readParameter(mParameterManager, id, steps,
                         [](const AAX_IParameter& p, auto& o) { o = int32_t(p.GetNumberOfSteps()); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, int32_t* type) const
{
    return readParameter(mParameterManager, id, type,
                         [](const AAX_IParameter& p, auto& o) { o = p.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const
{
    return readParameter(mParameterManager, id, automatable,
                         [](const AAX_IParameter& p, auto& o) { o = p.Automatable(); });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->SetNormalizedValue(value);
    // Without an automation delegate, the new value is marked dirty here and SetDirty's result is
    // returned. With one, nothing is marked and the result is AAX_SUCCESS.
    if (!automation)
        return mPacketDispatcher.SetDirty(id);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id, double value,
                                                              AAX_CString* text, int32_t maxLength) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!text)
        return AAX_ERROR_NULL_OBJECT;
    parameter->GetValueString(value, maxLength, text);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                 AAX_EUpdateSource)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The value is read before and after the update, so the counter rises only on a real change.
    // An update from 0.5 to 0.5 leaves it alone, but the dirty mark is set either way.
    const double previous = parameter->GetNormalizedValue();
    parameter->UpdateNormalizedValue(value);
    const AAX_Result result = mPacketDispatcher.SetDirty(id);
    if (parameter->GetNormalizedValue() != previous)
        changes.fetch_add(1, std::memory_order_relaxed);
    return result;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return mPacketDispatcher.Dispatch();
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) const
{
    // A null data pointer is answered with success and nothing is written.
    if (data)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    // Only index 0 exists; any other index zeroes the output before the error.
    if (index != 0) {
        *id = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *id = kAAXControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, uint32_t* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    // Any identifier other than the controls chunk zeroes the size before the error.
    if (id != kAAXControlsChunkID) {
        *size = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    *size = uint32_t(ControlsChunkSize());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const
{
    if (id != kAAXControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    return WriteControlsChunk(chunk);
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
    if (id != kAAXControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    return ReadControlsChunk(chunk);
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Touch();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Release();
    return AAX_SUCCESS;
}

int32_t AAX_CEffectParameters::ControlsChunkSize() const
{
    // Two parameters, "gain" and "mix", give 8 + 13 + 12 = 33 bytes.
    int32_t size = kControlsChunkHead;
    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
        size += entryBytes(mParameterManager.GetParameter(i)->Identifier());
    return size;
}

AAX_Result AAX_CEffectParameters::WriteControlsChunk(AAX_SPlugInChunk* chunk) const
{
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    const int32_t size = ControlsChunkSize();
    // fSize here is what the host allocated; too small a chunk is refused before any byte is
    // written.
    if (chunk->fSize < size)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    const int32_t count = mParameterManager.NumParameters();
    unsigned char* out = reinterpret_cast<unsigned char*>(chunk->fData);
    std::memcpy(out, &kControlsChunkVersion, 4);
    std::memcpy(out + 4, &count, 4);
    int32_t at = kControlsChunkHead;
    for (int32_t i = 0; i < count; ++i) {
        const AAX_IParameter* parameter = mParameterManager.GetParameter(i);
        const size_t length = std::strlen(parameter->Identifier());
        // Each entry: length byte, identifier bytes without a terminator, then the native double.
        out[at] = uint8_t(length);
        std::memcpy(out + at + 1, parameter->Identifier(), length);
        const double value = parameter->GetNormalizedValue();
        std::memcpy(out + at + 1 + length, &value, 8);
        at += entryBytes(parameter->Identifier());
    }
    // fSize becomes the bytes written; the manufacturer, product and plug-in identifiers stay as
    // the host set them.
    chunk->fSize = size;
    chunk->fVersion = kControlsChunkVersion;
    chunk->fChunkID = kAAXControlsChunkID;
    std::memset(chunk->fName, 0, sizeof chunk->fName);
    // fName is zeroed first, and at most 31 characters are copied, so a terminator always remains.
    std::strncpy(chunk->fName, kAAXControlsChunkName, sizeof chunk->fName - 1);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReadControlsChunk(const AAX_SPlugInChunk* chunk)
{
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    // On restore, fSize is the byte count of fData.
    const int32_t size = chunk->fSize;
    if (size < kControlsChunkHead)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(chunk->fData);
    int32_t version = 0;
    int32_t count = 0;
    std::memcpy(&version, in, 4);
    std::memcpy(&count, in + 4, 4);
    // A wrong version and a negative or too large count are all answered as an incorrect size.
    if (version != kControlsChunkVersion || count < 0 || count > kMaxControlsChunkEntries)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    // Check the whole walk first, so a damaged chunk changes nothing.
    int64_t at = kControlsChunkHead;
    for (int32_t i = 0; i < count; ++i) {
        // Each length byte must lie inside the data before it is read; at is 64-bit, so the sum
        // cannot wrap.
        if (at + 1 > size)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        at += 1 + int64_t(in[at]) + 8;
        if (at > size)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    // Trailing bytes also refuse the chunk. One entry "gain" needs exactly 8 + 13 = 21 bytes.
    if (at != size)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    at = kControlsChunkHead;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = in[at];
        // A length byte is at most 255, so 256 bytes hold the identifier and its terminator.
        char id[256];
        std::memcpy(id, in + at + 1, length);
        id[length] = 0;
        double value = 0;
        std::memcpy(&value, in + at + 1 + length, 8);
        at += int64_t(1 + length + 8);
        // A NaN or infinite value skips only its own entry; the others are still applied.
        if (!std::isfinite(value))
            continue;
        // Unknown identifiers are ignored, and the read still succeeds.
        if (AAX_IParameter* parameter = mParameterManager.GetParameterByID(id)) {
            parameter->SetNormalizedValue(value);
            // Same dirty rule as SetParameterNormalizedValue: marked only without an automation
            // delegate.
            if (!automation)
                mPacketDispatcher.SetDirty(id);
        }
    }
    return AAX_SUCCESS;
}
