#pragma once

// The native process procedures of the three components. [real-time thread]
// first and end bound an array of pointers to AlgorithmContext records; each instance is
// processed in array order. They allocate nothing and take no lock.

void processMonoToMono(void* const* first, const void* end);
void processStereoToStereo(void* const* first, const void* end);
void processMonoToStereo(void* const* first, const void* end);
