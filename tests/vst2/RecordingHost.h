#pragma once

// A VST 2.4 host callback for tests: answers the version and the time information and records
// every call with the thread that made it. One host is current at a time (the last constructed).

#include "VstInterface.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vst2test {

struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    std::thread::id thread;
};

class RecordingHost
{
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The callback to hand to an effect; it answers for the current host.
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

    std::vector<HostCall> calls() const;
    // The calls with one of the given opcodes, in order.
    std::vector<HostCall> callsOf(std::initializer_list<int32_t> opcodes) const;
    void clear();

    // What the host answers.
    intptr_t version = kVstVersion;
    bool givesTimeInfo = true;
    VstTimeInfo timeInfo{};

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, float opt);

    mutable std::mutex mutex;
    std::vector<HostCall> recorded;
};

} // namespace vst2test
