#pragma once

#include <cstdint>

class ZUBMasterAudioProcessor;

// The audio engine as a binding sees it. Not thread-safe: processing, bypass copies and
// setParameter run on the host's audio thread; construction, setSampleRate, reset and state
// restore run while the host does not process. Nothing here allocates, locks or does I/O.
class ZUBBaseAudioProcessor
{
public:
    // Deleting destructor; the binding that created the engine deletes it.
    virtual ~ZUBBaseAudioProcessor() = default;

    // [audio thread] One block of 32-bit samples. The second input and the second output
    // pointer may be null (mono). Inputs and outputs may be the same buffers.
    virtual void processFloat(float** inputs, float** outputs, int32_t frames) = 0;
    // [audio thread] The same for 64-bit samples.
    virtual void processDouble(double** inputs, double** outputs, int32_t frames) = 0;
    // [audio thread] Copies input to output unprocessed; used instead of processing while the
    // host bypass (index 17) is on.
    virtual void bypassFloat(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void bypassDouble(double** inputs, double** outputs, int32_t frames) = 0;

    // Latency to report to the host, in samples.
    virtual int32_t getLatencySamples() = 0;
    // Length of the tail after the input stops, in samples.
    virtual int32_t getTailSamples() = 0;
    // [not processing] Sets the sample rate; false when the engine had to clamp it.
    virtual bool setSampleRate(double rate) = 0;
    // [not processing] Clears all signal state; parameter values stay.
    virtual void reset() = 0;
    virtual bool canProcessFloat() = 0;
    virtual bool canProcessDouble() = 0;

    // [audio thread] Sets an engine value of the index space (0..16); other indexes are ignored.
    virtual void setParameter(uint32_t index, double value) = 0;
    // A value the engine computes for display under an index 0..16; false when there is none.
    virtual bool getReadbackValue(uint32_t index, double* value) = 0;
    // [audio thread] A ParameterChangeMessage from the controller side; true when taken.
    virtual bool onControllerMessage(const void* data, uint32_t size) = 0;

    // The binding's adapter; set after construction, never called by this product's engine.
    void setMaster(ZUBMasterAudioProcessor* master) { masterLink = master; }
    ZUBMasterAudioProcessor* getMaster() const { return masterLink; }

protected:
    ZUBMasterAudioProcessor* masterLink = nullptr;
};
