#pragma once

#include "ZUBBaseAudioProcessor.h"
#include "ZUBIndexSpace.h"

#include <cstddef>
#include <cstdint>

// The product's reverb: the mono sum of the input excites twelve tuned "strings" (feedback
// delay lines a semitone apart across one octave, each with a one-pole low-pass filter in its
// loop); half of them feed the left output and half the right, each side also reading the
// other half at mirrored delays. Tune and Detune glide to new settings sample by sample.
//
// Creation never throws and never leaves a half-built engine: create() (heap) and createAt()
// (inside storage the caller owns) return nullptr when the delay lines cannot be allocated.
// Engines from create() are deleted with delete, also through ZUBBaseAudioProcessor*; engines
// from createAt() are ended with destroyAt() and never deleted.
//
// Channel arrays handed to the process and bypass calls hold two pointers; the second may be
// null (mono: the second input reads the first; a missing or equal second output gets the mean
// of both sides when processing, and the second input in a bypass copy). Blocks of 0 or fewer
// frames, a null array or a null first channel do nothing.
//
// Bad values:
// - NaN or infinity in the input comes out on the dry path of the samples that carry it and
//   enters the strings. At the end of every block the engine checks that the strings' filter
//   states are finite; when they are not, it clears the strings (as reset() does for the sound),
//   so the reverb recovers by itself within one string delay and one block, and reset() always
//   recovers it at once.
// - setParameter ignores a value that is not finite (NaN or infinity) for indexes 0..7: the
//   previous value stays. Finite values outside 0..1 are used as the formulas give them, except
//   that a negative Decay is taken as 0 when computing the feedback (its root would not be a
//   number). Conversions to integers are defined for every value (NaN and values beyond the
//   int32 range give the lowest int32, as the processor's own conversion does), so no value
//   leads to undefined behaviour.
// - setSampleRate clamps into 44100..192000 Hz; NaN counts as too low.
class ZUBHarpenfoldEffect final : public ZUBBaseAudioProcessor
{
public:
    static constexpr int32_t kNumStrings = 12;
    static constexpr int32_t kLineLength = 16384; // samples per delay line, a power of two
    static constexpr int32_t kLineMask = kLineLength - 1;
    // Distance in samples from the start of one delay line to the next. The lines lie one cache
    // line apart beyond their length: at exactly 128 KiB apart the twelve write streams (and the
    // reads that follow them) would all fall into the same cache sets and evict one another.
    static constexpr int32_t kLineStride = kLineLength + 8;
    static constexpr int32_t kTransposeClearLength = 4096; // positions a Transpose change clears
    static constexpr double kMinSampleRate = 44100.0;
    static constexpr double kMaxSampleRate = 192000.0;

    // [not processing] A new engine on the heap, or nullptr when memory is short.
    static ZUBHarpenfoldEffect* create();

    // [not processing] A new engine built inside `storage` (at least storageSize() bytes,
    // aligned to storageAlignment()); its delay lines live on the heap. nullptr when the storage
    // is null, too small or misaligned, or the lines cannot be allocated.
    static ZUBHarpenfoldEffect* createAt(void* storage, size_t bytes);
    // [not processing] Ends an engine made by createAt(); the storage stays the caller's.
    static void destroyAt(ZUBHarpenfoldEffect* effect);
    static constexpr size_t storageSize();
    static constexpr size_t storageAlignment();

    ~ZUBHarpenfoldEffect() override;
    ZUBHarpenfoldEffect(const ZUBHarpenfoldEffect&) = delete;
    ZUBHarpenfoldEffect& operator=(const ZUBHarpenfoldEffect&) = delete;

    // ZUBBaseAudioProcessor
    void processFloat(float** inputs, float** outputs, int32_t frames) override;    // [audio thread]
    void processDouble(double** inputs, double** outputs, int32_t frames) override; // [audio thread]
    void bypassFloat(float** inputs, float** outputs, int32_t frames) override;     // [audio thread]
    void bypassDouble(double** inputs, double** outputs, int32_t frames) override;  // [audio thread]
    int32_t getLatencySamples() override;                                           // [any thread] always 0
    int32_t getTailSamples() override;        // [any thread; reads the rate setSampleRate stored]
    bool setSampleRate(double rate) override; // [not processing]
    void reset() override;                    // [not processing]
    bool canProcessFloat() override;          // [any thread] always true
    bool canProcessDouble() override;         // [any thread] always true
    void setParameter(uint32_t index, double value) override;           // [audio thread]
    bool getReadbackValue(uint32_t index, double* value) override;      // [audio thread] none: false
    bool onControllerMessage(const void* data, uint32_t size) override; // [audio thread]

    // Read access to the engine state, for diagnostics and tests. Same thread as processing.
    double getSampleRate() const { return sampleRate; }
    double getRawValue(uint32_t index) const
    {
        return index < uint32_t(kNumParameters) ? rawValues[index] : 0.0;
    }
    double getGain() const { return gain; }
    double getMix() const { return mix; }
    double getFeedback() const { return feedback; }
    double getDamping() const { return damping; }
    double getTransposeRatio() const { return transposeRatio; }
    double getTuneTarget() const { return tuneTarget; }
    double getTuneCurrent() const { return tuneCurrent; }
    double getDetuneTarget() const { return detuneTarget; }
    double getDetuneCurrent() const { return detuneCurrent; }
    int32_t getProductBypass() const { return productBypass; }
    bool isResetMarked() const { return resetMark; }
    bool isTuneGliding() const { return tuneGliding; }
    bool isDetuneGliding() const { return detuneGliding; }
    int32_t getWriteIndex() const { return writeIndex; }
    int32_t getTap(int32_t string) const { return taps[string]; }
    double getFilterState(int32_t string) const { return filterStates[string]; }
    double getLineSample(int32_t string, int32_t position) const
    {
        return lines[size_t(string) * kLineStride + size_t(position & kLineMask)];
    }

    // While neither glide runs, the engine advances the taps by one per sample instead of
    // evaluating the tap formula, which gives the same taps; it falls back to the formula for
    // settings where rounding could make the two differ. Turning this off evaluates the formula
    // on every sample (the reference form the fast form is checked against). On by default.
    // Same thread as processing.
    void setTapSkipping(bool enabled) { tapSkipping = enabled; }
    bool isTapSkipping() const { return tapSkipping; }
    // Whether the next block starts by advancing the taps instead of evaluating the formula.
    bool areTapsAdvancing() const { return tapsSteady; }

    // Where the CPU has AVX2, the strings run four samples at a time in vector lanes, with the
    // same operations in the same order as the scalar form, so every output bit is the same;
    // stretches the lanes cannot do exactly (a delay within a few samples of zero or of a whole
    // line, a wrap inside the four samples, outputs that partly overlap the inputs) run the
    // scalar form. Forcing the scalar form runs it everywhere: the fallback of CPUs without AVX2,
    // for tests and benchmarks. Same thread as processing.
    void forceScalarForm(bool forced) { scalarForced = forced; }
    bool isScalarFormForced() const { return scalarForced; }
    bool usesVectorForm() const { return cpuHasVectorForm && !scalarForced; }
    // Frames rendered in vector lanes since construction, for tests and benchmarks.
    int64_t getVectorFrames() const { return vectorFrames; }

private:
    ZUBHarpenfoldEffect();
    bool hasLines() const { return lines != nullptr; }

    template <typename Sample> void process(Sample** inputs, Sample** outputs, int32_t frames);
    template <typename Sample, bool Mono>
    void processSamples(const Sample* in0, const Sample* in1, Sample* out0, Sample* out1, int32_t frames);
    template <typename Sample> static void bypass(Sample** inputs, Sample** outputs, int32_t frames);

    void computeFeedback();
    void setTranspose(double value);
    void computeTaps();
    void clearStrings();

    double* lines = nullptr; // kNumStrings lines of kLineLength samples, kLineStride apart

    double sampleRate = kMinSampleRate;
    double rawValues[kNumParameters] = {};
    double gain = 1.0;
    double mix = 0.0;
    double feedback = 0.0;
    double damping = 0.0;
    double transposeRatio = 1.0;
    double tuneTarget = 1.0;
    double tuneCurrent = 1.0;
    double detuneTarget = 0.0;
    double detuneCurrent = 0.0;
    int32_t productBypass = 0;
    bool resetMark = false;
    bool tuneGliding = false;
    bool detuneGliding = false;

    // The taps may be advanced by one per sample instead of being computed (see setTapSkipping):
    // set when a sample's formula ran with no glide active and the result passed the exactness
    // check; cleared by anything that moves the taps otherwise.
    bool tapsSteady = false;
    // The exactness check failed for the current settings; the formula runs every sample.
    bool tapsFormulaOnly = false;
    bool tapSkipping = true;
    bool cpuHasVectorForm = false;
    bool scalarForced = false;
    int64_t vectorFrames = 0;

    int32_t writeIndex = kLineMask;
    int32_t taps[kNumStrings] = {};
    double filterStates[kNumStrings] = {};
};

constexpr size_t ZUBHarpenfoldEffect::storageSize()
{
    return sizeof(ZUBHarpenfoldEffect);
}

constexpr size_t ZUBHarpenfoldEffect::storageAlignment()
{
    return alignof(ZUBHarpenfoldEffect);
}
