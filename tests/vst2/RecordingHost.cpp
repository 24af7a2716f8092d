/*
 * Serves as the host callback for effects under test and records each call under a lock, with the
 * calling thread's id. The constructor fills in default time information (44100 Hz, 120 BPM, 4/4)
 * and makes itself the current host. The static callback sends each call to whichever host is
 * current at that moment. Tests then read the record, either whole or filtered by opcode.
 */
#include "RecordingHost.h"

#include <algorithm>
#include <atomic>

namespace vst2test {

namespace {
// Atomic because effects may call back from the editor thread and the GUI thread at the same time.
std::atomic<RecordingHost*> gCurrentHost{nullptr};
}

RecordingHost::RecordingHost()
{
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTempoValid | kVstTimeSigValid;
    gCurrentHost.store(this);
}

RecordingHost::~RecordingHost()
{
    RecordingHost* self = this;
    // The pointer is cleared only if this host is still current, so destroying an older host
    // leaves a newer one in place.
    gCurrentHost.compare_exchange_strong(self, nullptr);
}

intptr_t RecordingHost::callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    RecordingHost* host = gCurrentHost.load();
    // When no host is current, nothing is recorded and every opcode answers 0.
    return host != nullptr ? host->answer(opcode, index, value, opt) : 0;
}

intptr_t RecordingHost::answer(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back({opcode, index, value, opt, std::this_thread::get_id()});
    }
    switch (opcode) {
    case audioMasterVersion:
        return version;
    case audioMasterGetTime:
        // Hands out the address of this host's own time information, which stays valid only while
        // the host lives.
        return givesTimeInfo ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

std::vector<HostCall> RecordingHost::calls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

std::vector<HostCall> RecordingHost::callsOf(std::initializer_list<int32_t> opcodes) const
{
    std::vector<HostCall> result;
    // Filters a snapshot copy, so the lock is not held during the scan and the call order is kept.
    for (const HostCall& call : calls())
        if (std::find(opcodes.begin(), opcodes.end(), call.opcode) != opcodes.end())
            result.push_back(call);
    return result;
}

void RecordingHost::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.clear();
}

} // namespace vst2test
