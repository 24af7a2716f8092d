/*
 * Runs every value change of one instance through setParameter, whether it comes from the product
 * controller, the editor or the host. setParameter first notifies the product controller, guarded
 * against re-entry. It then sends indexes below kNumParameters to host automation and preset undo
 * tracking, shows the other indexes in the editor, queues the slot indexes as pending atomics for
 * the direct-data timer, and finally records the value. Two depth counters change what reaches the
 * host: hostUpdateDepth stops echoes, and restoreDepth turns edits into plain sets. Controller
 * messages reach the timer through a four-state mailbox word.
 */
#include "ZUB_AAX_ControllerWrapper.h"

#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_EditorLink.h"
#include "ZUB_AAX_Threads.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include "ZUBHarpenfoldController.h"
#include "ZUBParameters.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBValueRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

ZUB_AAX_ControllerWrapper::ZUB_AAX_ControllerWrapper(ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper* ownerObject)
{
    // Allocated with nothrow, so it may be null; sendMessageToProcessor then refuses every
    // message.
    messageImage.reset(new (std::nothrow) MessageBlock{});
    for (int32_t index = 0; index < kNumParameterSlots; ++index) {
        values[index] = getDefaultParameterValue(index);
        // -1.0 means "no pending value", the same mark that takePending writes back.
        pending[index].store(-1.0, std::memory_order_relaxed);
    }
    // A null controller, left by failed allocation, turns notifyProductController and
    // restoreHostState into no-ops.
    productController.reset(new (std::nothrow) ZUBHarpenfoldController(this));
    presetManager.reset(new (std::nothrow) ZUBPresetManager(this));
    // Set only after both children are built, so any automateParameter they trigger while
    // constructing sends nothing to the host.
    owner = ownerObject;
}

ZUB_AAX_ControllerWrapper::~ZUB_AAX_ControllerWrapper()
{
    const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
    // A host may release the parameters object before the GUI object: the GUI side lets go of
    // everything here while it still exists (a gesture still running is released on the way).
    if (ZUB_AAX_GUIObjectLink* gui = guiObject) {
        // Cleared before the call, so anything the GUI side reads back through getGUIObject during
        // controllerWrapperGone sees null.
        guiObject = nullptr;
        gui->controllerWrapperGone();
    }
    editor = nullptr;
    productController.reset();
    presetManager.reset();
    messageImage.reset();
}

void ZUB_AAX_ControllerWrapper::notifyProductController(int32_t index, double value)
{
    // The flag breaks recursion: if onParameterChanged calls setParameter again, the nested call
    // skips notifying but still automates and stores the value.
    if (!productController || notifying)
        return;
    notifying = true;
    productController->onParameterChanged(uint32_t(index), value);
    notifying = false;
}

void ZUB_AAX_ControllerWrapper::setParameter(int32_t index, double value)
{
    notifyProductController(index, value);
    automateParameter(index, value);
    // kIndexZoom returns before storeValue, so getValue keeps the value it had before. Indexes
    // past the slots reach only the editor; storeValue ignores them.
    if (index >= kNumParameters) {
        if (index == kIndexZoom) {
            return;
        }
        if (editor)
            editor->showParameter(index, value);
        if (index < kNumParameterSlots)
            storePending(index, value);
    }
    storeValue(index, value);
}

void ZUB_AAX_ControllerWrapper::automateParameter(int32_t index, double value)
{
    if (index < 0 || index >= kNumParameters)
        return;
    // A NaN reaches no host set, but preset tracking below still receives the raw value. For
    // example, 1.7 goes to the host as 1.0.
    const std::optional<double> hostValue = dropNaNAndClamp(value);
    if (owner && hostUpdateDepth == 0 && hostValue) {
        const char* id = kAAXParameterIDs[index];
        // Inside a gesture the begin/end calls frame the edits, and during a restore the host must
        // record no user edit. Otherwise each edit is framed as touch, set, release.
        if (inGesture[index] || restoreDepth > 0) {
            owner->SetParameterNormalizedValue(id, *hostValue);
        } else {
            owner->TouchParameter(id);
            owner->SetParameterNormalizedValue(id, *hostValue);
            owner->ReleaseParameter(id);
        }
    }
    if (presetManager && (getParameterFlags(index) & kParamFlagInPreset))
        presetManager->trackParameterChange(index, value);
}

void ZUB_AAX_ControllerWrapper::beginGesture(int32_t index)
{
    // With no owner the flag stays false, so the matching endGesture does nothing either.
    if (index < 0 || index >= kNumParameters || inGesture[index] || !owner)
        return;
    inGesture[index] = true;
    owner->TouchParameter(kAAXParameterIDs[index]);
}

void ZUB_AAX_ControllerWrapper::endGesture(int32_t index)
{
    if (index < 0 || index >= kNumParameters || !inGesture[index])
        return;
    inGesture[index] = false;
    if (owner)
        owner->ReleaseParameter(kAAXParameterIDs[index]);
}

void ZUB_AAX_ControllerWrapper::endGestures()
{
    for (int32_t index = 0; index < kNumParameters; ++index)
        endGesture(index);
}

void ZUB_AAX_ControllerWrapper::applyHostUpdate(int32_t index, double value)
{
    // A counter rather than a flag, so nested updates keep echoes off until the outermost one
    // returns.
    ++hostUpdateDepth;
    setParameter(index, value);
    --hostUpdateDepth;
}

void ZUB_AAX_ControllerWrapper::restoreHostState(const void* data, int32_t size)
{
    if (!productController)
        return;
    ++restoreDepth;
    productController->setChunk(data, size);
    --restoreDepth;
}

void ZUB_AAX_ControllerWrapper::storePending(int32_t index, double value)
{
    if (index < kNumParameters || index >= kNumParameterSlots)
        return;
    // The slot is written before the flag is raised with release. A timer that sees the flag
    // therefore sees the value. Two stores before one take leave only the second.
    pending[index].store(value, std::memory_order_release);
    pendingChanged.store(true, std::memory_order_release);
}

void ZUB_AAX_ControllerWrapper::storeValue(int32_t index, double value)
{
    if (index >= 0 && index < kNumParameterSlots)
        values[index] = value;
}

double ZUB_AAX_ControllerWrapper::getValue(int32_t index) const
{
    return index >= 0 && index < kNumParameterSlots ? values[index] : -1.0;
}

bool ZUB_AAX_ControllerWrapper::takePending(double out[kNumParameterSlots])
{
    // The flag is cleared before the slots are read. A store that lands during the loop is either
    // taken now or raises the flag again, in which case the next take may return true with only
    // -1.0 entries.
    if (!pendingChanged.exchange(false, std::memory_order_acq_rel))
        return false;
    for (int32_t index = 0; index < kNumParameterSlots; ++index)
        out[index] = index < kNumParameters ? -1.0 : pending[index].exchange(-1.0, std::memory_order_acq_rel);
    return true;
}

int32_t ZUB_AAX_ControllerWrapper::writeSetting(uint32_t index, double value)
{
    return writeRegistrySetting(index, value);
}

int32_t ZUB_AAX_ControllerWrapper::readSetting(int32_t index, double* value)
{
    return readRegistrySetting(uint32_t(index), value);
}

bool ZUB_AAX_ControllerWrapper::sendMessageToProcessor(const void* data, uint32_t size)
{
    if (size > kAAXMessageBytes || !messageImage || (size > 0 && !data))
        return false;
    // Claim the mailbox: free, or holding a message the timer has not taken (replaced). While
    // the timer copies a message out (a moment, and it never waits) this thread yields.
    for (;;) {
        // A weak compare-exchange may fail spuriously; the loop simply retries. Only the Writing
        // and Reading states make the thread yield.
        int32_t state = mailbox.load(std::memory_order_relaxed);
        if (state == kMailboxEmpty || state == kMailboxFull) {
            if (mailbox.compare_exchange_weak(state, kMailboxWriting, std::memory_order_acquire))
                break;
            continue;
        }
        std::this_thread::yield();
    }
    // The whole buffer is zeroed first, so a shorter message leaves no bytes of the message it
    // replaces.
    std::memset(outgoingMessage, 0, sizeof outgoingMessage);
    if (size > 0)
        std::memcpy(outgoingMessage, data, size);
    outgoingSize = size;
    // A size-0 send leaves the mailbox Empty, discarding any message the timer had not yet taken.
    mailbox.store(size > 0 ? kMailboxFull : kMailboxEmpty, std::memory_order_release);
    return true;
}

uint64_t ZUB_AAX_ControllerWrapper::takeOutgoingMessage(unsigned char* out)
{
    int32_t state = kMailboxFull;
    // Only a Full mailbox is taken. In any other state the call returns 0 at once and never waits.
    if (!mailbox.compare_exchange_strong(state, kMailboxReading, std::memory_order_acquire))
        return 0;
    const uint64_t size = outgoingSize;
    // Copies all kAAXMessageBytes, so out must hold that many bytes.
    std::memcpy(out, outgoingMessage, kAAXMessageBytes);
    std::memset(outgoingMessage, 0, sizeof outgoingMessage);
    outgoingSize = 0;
    mailbox.store(kMailboxEmpty, std::memory_order_release);
    return size;
}

bool ZUB_AAX_ControllerWrapper::hasOutgoingMessage() const
{
    return mailbox.load(std::memory_order_acquire) == kMailboxFull;
}

ZUBPresetManager* ZUB_AAX_ControllerWrapper::getPresetManager()
{
    return presetManager.get();
}

ZUBBaseParametersController* ZUB_AAX_ControllerWrapper::getParametersController()
{
    return productController.get();
}

ZUBBaseEditor* ZUB_AAX_ControllerWrapper::getEditor()
{
    return editor ? editor->getProductEditor() : nullptr;
}
