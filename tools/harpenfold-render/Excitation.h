#pragma once

#include "AudioFiles.h"

// The built-in input: an impulse, then three plucked tones (A3, C#4, E4) placed left, centre
// and right, two seconds in all. The same samples on every run.
AudioData makeDefaultExcitation(double sampleRate);
