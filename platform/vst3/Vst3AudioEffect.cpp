/*
 * Gives the VST3 audio effect base its bus bookkeeping and process set-up. Buses made by
 * addAudioInput and addAudioOutput go into the component's input and output lists. The getters and
 * setBusArrangements look them up by index through busAt. setupProcessing stores the host's set-up
 * only when canProcessSampleSize accepts its sample size.
 */
#include "Vst3AudioEffect.h"

namespace Steinberg {
namespace Vst {

AudioEffect::AudioEffect()
{
    // These hold until the host calls setupProcessing: real-time mode, 32-bit samples, blocks of
    // up to 1024 frames at 44100 Hz.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    // With false, IPtr adopts the reference from new instead of adding one, so the list owns the
    // bus; the returned pointer stays valid while the list keeps it.
    audioInputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

static AudioBus* busAt(BusList& list, int32 index)
{
    // An out-of-range index gives null rather than reaching at(), which would throw.
    if (index < 0 || index >= static_cast<int32>(list.size()))
        return nullptr;
    // FCast gives null for an entry that is not an AudioBus.
    return FCast<AudioBus>(list.at(static_cast<size_t>(index)).get());
}

AudioBus* AudioEffect::getAudioInput(int32 index)
{
    return busAt(audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput(int32 index)
{
    return busAt(audioOutputs, index);
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    // The counts must match the buses exactly: a host offering one input to an effect with two
    // gets kResultFalse, and no arrangement changes.
    if (numIns != static_cast<int32>(audioInputs.size()) ||
        numOuts != static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    // Checked after the counts, so a null array is accepted only when its count is zero.
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    for (int32 i = 0; i < numIns; ++i)
        if (AudioBus* bus = getAudioInput(i))
            bus->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        if (AudioBus* bus = getAudioOutput(i))
            bus->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // Any direction other than kInput is looked up among the outputs.
    AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API AudioEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // A 64-bit set-up is refused and the stored set-up stays as it was.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::process(ProcessData& /*data*/)
{
    return kResultOk;
}

uint32 PLUGIN_API AudioEffect::getTailSamples()
{
    return kNoTail;
}

uint32 PLUGIN_API AudioEffect::getProcessContextRequirements()
{
    return processContextRequirements;
}

} // namespace Vst
} // namespace Steinberg
