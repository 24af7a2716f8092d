/*
 * Builds one instance's AAX parameters, and its chunk and private-data handling, over the embedded
 * controller wrapper. EffectInit registers the parameters and their packets. ResetFieldData gives
 * each private field its first contents and builds the engine in place, and builtEngines tracks
 * every engine still alive so the destructor or a repeated reset can end it. The 'All ' chunk is
 * the product controller's image followed by two trailer words, and SetChunk checks a bank image's
 * own length before handing it over under the product lock. The 'elck' chunk needs GetChunkSize to
 * be called before GetChunk.
 */
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_Threads.h"

#include "AAX_IHost.h"

#include "ZUBHarpenfoldController.h"
#include "ZUBParameters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {
// A bank image carries this word in either byte order. The swapped form means its other words are
// read byte-reversed.
constexpr uint32_t kBankMagic = 0x5168467A;
constexpr uint32_t kBankMagicSwapped = 0x7A466851;
constexpr int32_t kBankPrefixBytes = 8;
constexpr int32_t kBankChunksOffset = 49;      // chunks start after prefix and header
constexpr int32_t kBankPayloadSizeOffset = 29; // prefix + header offset 21

// The memcpy reads four bytes at any alignment.
uint32_t readWord(const unsigned char* at, bool swapped)
{
    uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return swapped ? __builtin_bswap32(word) : word;
}

// Whether an 'All ' data block of `size` bytes is a bank image whose own length does not agree
// with the size field. Data that is not a bank image is left to the product controller.
bool bankImageSizeMismatch(const unsigned char* data, int32_t size)
{
    // The size includes the 8 trailer bytes. For example, a size of 157 leaves a 149-byte image,
    // so the payload field must read 100 (49 + 100 = 149).
    const int32_t imageBytes = size - kProductChunkTrailerBytes;
    if (imageBytes < kBankPrefixBytes)
        return false;
    const uint32_t magic = readWord(data + 4, false);
    if (magic != kBankMagic && magic != kBankMagicSwapped)
        return false;
    // A bank image too short to hold its header counts as a mismatch.
    if (imageBytes < kBankChunksOffset)
        return true;
    // The field is read as signed, so a negative payload can never match an image of at least 49
    // bytes.
    const int64_t payload = int32_t(readWord(data + kBankPayloadSizeOffset, magic == kBankMagicSwapped));
    return int64_t(kBankChunksOffset) + payload != int64_t(imageBytes);
}
} // namespace

AAX_IEffectParameters* ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::create()
{
    // Returns null instead of throwing when allocation fails.
    return new (std::nothrow) ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper();
}

ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper() : controllerWrapper(this)
{
}

ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::~ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper()
{
    // Clears the block's built mark before ending its engine.
    for (ZUB_AAX_EngineBlock* block : builtEngines) {
        if (ZUBHarpenfoldEffect* engine = block->engine()) {
            block->built = 0;
            ZUBHarpenfoldEffect::destroyAt(engine);
        }
    }
    builtEngines.clear();
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::EffectInit()
{
    {
        // The master bypass is a two-step binary parameter with its own id, apart from the product
        // parameters.
        auto bypass = std::make_unique<AAX_CParameter<bool>>(
            kMasterBypassID, "Master Bypass", false, std::make_unique<AAX_CBinaryTaperDelegate>(),
            std::make_unique<AAX_CBinaryDisplayDelegate>("bypass", "on"), true);
        bypass->SetNumberOfSteps(2);
        bypass->SetType(AAX_eParameterType_Discrete);
        mParameterManager.AddParameter(bypass.release());
    }
    for (int32_t index = 0; index < kNumParameters; ++index) {
        const char* id = kAAXParameterIDs[index];
        // Every product parameter is normalised to 0..1 and shown with two decimals. Its default
        // comes from the product's default value.
        auto parameter = std::make_unique<AAX_CParameter<float>>(
            id, id, float(getDefaultParameterValue(index)),
            std::make_unique<AAX_CLinearTaperDelegate<float>>(0.0f, 1.0f),
            std::make_unique<AAX_CNumberDisplayDelegate<float>>(2), true);
        if (index == kParamBypass) {
            parameter->SetType(AAX_eParameterType_Discrete);
            parameter->SetNumberOfSteps(2);
        } else {
            parameter->SetType(AAX_eParameterType_Continuous);
        }
        // An id already registered keeps its first parameter. The unique_ptr then frees the unused
        // one at the end of the loop body.
        if (!mParameterManager.GetParameterByID(id))
            mParameterManager.AddParameter(parameter.release());
    }
    // Each packet maps a parameter id to the private-data field that carries its value to the
    // process procedure.
    mPacketDispatcher.RegisterPacket(kMasterBypassID, kFieldMasterBypass);
    for (int32_t index = 0; index < kNumParameters; ++index)
        mPacketDispatcher.RegisterPacket(kAAXParameterIDs[index], kFieldFirstParameterPort + index);
    return AAX_SUCCESS;
}

int32_t ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::findParameterIndex(AAX_CParamID id)
{
    if (!id)
        return -1;
    // A linear search that returns the first match.
    for (int32_t index = 0; index < kNumAAXParameterIDs; ++index)
        if (std::strcmp(kAAXParameterIDs[index], id) == 0)
            return index;
    return -1;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::GetParameterStringFromValue(AAX_CParamID id,
                                                                                 double value,
                                                                                 AAX_CString* text,
                                                                                 int32_t maxLength) const
{
    const int32_t index = findParameterIndex(id);
    if (index < 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!text)
        return AAX_ERROR_NULL_OBJECT;
    char valueText[kParameterValueTextBytes] = {};
    formatParameterValue(index, value, valueText);
    char unit[kParameterUnitBytes] = {};
    getParameterUnit(index, unit);
    char full[kParameterValueTextBytes + kParameterUnitBytes] = {};
    // The value text and the unit are joined, and snprintf truncates at the buffer size.
    std::snprintf(full, sizeof full, "%s%s", valueText, unit);
    // A non-negative maxLength cuts the text. For example, "12.50 dB" with a maxLength of 5
    // becomes "12.50". A negative maxLength sets no limit.
    if (maxLength >= 0 && size_t(maxLength) < std::strlen(full))
        full[maxLength] = 0;
    text->Set(full);
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::UpdateParameterNormalizedValue(AAX_CParamID id,
                                                                                    double value,
                                                                                    AAX_EUpdateSource source)
{
    // The base stores the host's value first, whatever happens below.
    const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
    const int32_t index = findParameterIndex(id);
    if (index < 0 || index >= kNumParameters)
        return result;
    // Updates that come from parameter sets, chunks or delayed changes are not forwarded. Only a
    // control the host reports as touched reaches the product side.
    if (source == AAX_eUpdateSource_Parameter || source == AAX_eUpdateSource_Chunk ||
        source == AAX_eUpdateSource_Delay)
        return result;
    AAX_IAutomationDelegate* automation = AutomationDelegate();
    bool touched = false;
    if (automation && automation->GetTouchState(id, &touched) == AAX_SUCCESS && touched) {
        const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
        controllerWrapper.applyHostUpdate(index, value);
    }
    return result;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::GetNumberOfChunks(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = 2;
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    // Index 0 is the controls chunk and index 1 the product chunk; any other index yields id 0 and
    // an error.
    switch (index) {
    case 0:
        *id = kAAXControlsChunkID;
        return AAX_SUCCESS;
    case 1:
        *id = kProductChunkID;
        return AAX_SUCCESS;
    default:
        *id = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::GetChunkSize(AAX_CTypeID id, uint32_t* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    if (id == kProductChunkID) {
        // Asks the product for its image only to learn its length, and counts a negative length as
        // empty.
        int32_t imageBytes = 0;
        const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
        // const_cast is needed because these chunk methods are const while the controller
        // wrapper's accessor is not.
        auto* wrapper = const_cast<ZUB_AAX_ControllerWrapper*>(&controllerWrapper);
        if (ZUBBaseParametersController* product = wrapper->getParametersController()) {
            void* data = nullptr;
            imageBytes = std::max(product->getChunk(&data), 0);
        }
        *size = uint32_t(imageBytes + kProductChunkTrailerBytes);
        return AAX_SUCCESS;
    }
    if (id == kAAXControlsChunkID) {
        // Kept so GetChunk can refuse if the controls have changed size since the host sized its
        // buffer.
        controlsChunkSize = ControlsChunkSize();
        if (controlsChunkSize < 0)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        *size = uint32_t(controlsChunkSize);
        return AAX_SUCCESS;
    }
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const
{
    if (id == kProductChunkID) {
        if (!chunk)
            return AAX_ERROR_NULL_OBJECT;
        const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
        auto* wrapper = const_cast<ZUB_AAX_ControllerWrapper*>(&controllerWrapper);
        ZUBBaseParametersController* product = wrapper->getParametersController();
        if (!product)
            return AAX_ERROR_NOT_INITIALIZED;
        void* image = nullptr;
        // The image is fetched again, because its length may differ from the one reported by
        // GetChunkSize; the fSize check keeps the copy inside the host's buffer.
        int32_t imageBytes = product->getChunk(&image);
        if (imageBytes < 0 || !image)
            imageBytes = 0;
        const int64_t needed = int64_t(imageBytes) + kProductChunkTrailerBytes;
        if (int64_t(chunk->fSize) < needed)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        if (imageBytes > 0)
            std::memcpy(chunk->fData, image, size_t(imageBytes));
        const uint32_t trailer[2] = {kProductChunkTrailerWord, kProductChunkTrailerWord};
        // The two trailer words follow the image directly; with an empty image they are the whole
        // chunk.
        std::memcpy(chunk->fData + imageBytes, trailer, sizeof trailer);
        chunk->fSize = int32_t(needed);
        chunk->fChunkID = kProductChunkID;
        return AAX_SUCCESS;
    }
    if (id == kAAXControlsChunkID) {
        // Refused unless GetChunkSize reported a nonzero size that still holds.
        if (controlsChunkSize == 0 || ControlsChunkSize() != controlsChunkSize)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        return WriteControlsChunk(chunk);
    }
    return AAX_ERROR_INVALID_CHUNK_ID;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
    if (id != kProductChunkID)
        return AAX_CEffectParameters::SetChunk(id, chunk);
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    // A size of 0 to 11 is refused. Twelve bytes gives a 4-byte image, too short to be a bank, so
    // it is passed on unchecked.
    if (chunk->fSize >= 0 && chunk->fSize < 12)
        return AAX_ERROR_NOT_INITIALIZED;
    const auto* data = reinterpret_cast<const unsigned char*>(chunk->fData);
    if (chunk->fSize < 0 || bankImageSizeMismatch(data, chunk->fSize))
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
    // Hands over the image without the trailer.
    controllerWrapper.restoreHostState(data, chunk->fSize - kProductChunkTrailerBytes);
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::resetEngineBlock(void* data, uint32_t size) const
{
    // The block must be exactly one engine block, aligned for it.
    if (!data || size != sizeof(ZUB_AAX_EngineBlock) ||
        reinterpret_cast<uintptr_t>(data) % alignof(ZUB_AAX_EngineBlock) != 0)
        return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
    auto* block = static_cast<ZUB_AAX_EngineBlock*>(data);
    const auto known = std::find(builtEngines.begin(), builtEngines.end(), block);
    // A block reset a second time: its engine goes before a new one is built.
    if (known != builtEngines.end()) {
        if (ZUBHarpenfoldEffect* old = block->engine()) {
            block->built = 0;
            ZUBHarpenfoldEffect::destroyAt(old);
        }
        builtEngines.erase(known);
    }
    block->built = 0;
    // Reserving before construction means the push_back after a successful build does not
    // allocate. An allocation failure here throws before any engine exists.
    builtEngines.reserve(builtEngines.size() + 1);
    ZUBHarpenfoldEffect* engine = ZUBHarpenfoldEffect::createAt(block->storage, sizeof block->storage);
    if (!engine)
        return AAX_SUCCESS; // the process procedures pass the input through unprocessed
    // An engine not placed at the start of the storage is ended, and the block stays unbuilt, so
    // the procedures pass audio through.
    if (static_cast<void*>(engine) != static_cast<void*>(block->storage)) {
        ZUBHarpenfoldEffect::destroyAt(engine);
        return AAX_SUCCESS;
    }
    block->built = ZUB_AAX_EngineBlock::kEngineBuilt;
    builtEngines.push_back(block);
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::ResetFieldData(AAX_CFieldIndex field, void* data,
                                                                    uint32_t size) const
{
    switch (field) {
    case kFieldSharedState: {
        if (!data || size != sizeof(SharedStateBlock))
            return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
        auto* block = static_cast<SharedStateBlock*>(data);
        initSharedStateBlock(block);
        // The values are overwritten after initSharedStateBlock, so every port value differs from
        // its stored value in the first block.
        std::fill(std::begin(block->values), std::end(block->values), kNoValueYet);
        return AAX_SUCCESS;
    }
    case kFieldLatency:
        // The latency and last sample rate fields are each 4 bytes: an int32 and a float.
        if (!data || size != 4)
            return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
        *static_cast<int32_t*>(data) = kNoLatencyYet;
        return AAX_SUCCESS;
    case kFieldLastSampleRate:
        if (!data || size != 4)
            return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
        *static_cast<float*>(data) = kNoValueYet;
        return AAX_SUCCESS;
    case kFieldEngine:
        return resetEngineBlock(data, size);
    case kFieldMessages:
        if (!data || size != sizeof(MessageBlock))
            return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
        // Both message sizes start at 0, meaning no message is pending in either direction.
        std::memset(data, 0, sizeof(MessageBlock));
        return AAX_SUCCESS;
    default:
        // Any other field is zero-filled, and a null pointer is ignored with success.
        if (data)
            std::memset(data, 0, size);
        return AAX_SUCCESS;
    }
}
