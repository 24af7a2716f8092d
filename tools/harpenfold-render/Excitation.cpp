/*
 * Builds the built-in excitation: two seconds of stereo with a unit impulse at frame 0 and three
 * plucks mixed in later. A pluck fills a one-period loop with seeded noise, then reads it round
 * and round, replacing each sample by a scaled average with its neighbour so the tone decays;
 * fixed seeds give the same samples on every run.
 */
#include "Excitation.h"

#include <cmath>
#include <cstdint>

namespace {

// A plucked string (a noise burst circulating in a short averaging delay loop).
void addPluck(AudioData& audio, double startSeconds, double frequency, double panLeft, double panRight,
              uint32_t seed)
{
    const int64_t start = int64_t(startSeconds * audio.sampleRate);
    const int64_t length = int64_t(0.45 * audio.sampleRate);
    // The period rounds to whole samples: 44100 / 220 = 200.45 gives 200.
    const int32_t period = int32_t(audio.sampleRate / frequency + 0.5);
    std::vector<double> loop(size_t(period), 0.0);
    uint32_t state = seed;
    for (double& value : loop) {
        state = state * 1664525u + 1013904223u;
        value = 0.5 * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0);
    }
    // Each pluck stops after 0.45 s or at the buffer's end, whichever comes first.
    for (int64_t n = 0; n < length && start + n < audio.frames(); ++n) {
        const size_t at = size_t(n % period);
        const size_t next = (at + 1) % size_t(period);
        const double sample = loop[at];
        loop[at] = 0.498 * (loop[at] + loop[next]);
        audio.left[size_t(start + n)] += sample * panLeft;
        audio.right[size_t(start + n)] += sample * panRight;
    }
}

} // namespace

AudioData makeDefaultExcitation(double sampleRate)
{
    AudioData audio;
    audio.sampleRate = sampleRate;
    const size_t frames = size_t(2.0 * sampleRate);
    audio.left.assign(frames, 0.0);
    audio.right.assign(frames, 0.0);
    audio.left[0] = 1.0;
    audio.right[0] = 1.0;
    addPluck(audio, 0.5, 220.0, 0.9, 0.4, 1u);
    addPluck(audio, 0.9, 277.1826, 0.65, 0.65, 2u);
    addPluck(audio, 1.3, 329.6276, 0.4, 0.9, 3u);
    return audio;
}
