#pragma once

// The preset clipboard: the single-preset image held in the per-user registry value "MemoA",
// shared by every instance of the three plug-ins in every process of the user (the last Copy
// wins). GUI thread only.

#include "PresetRecord.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

// The most a paste reads: larger values are not a preset image.
constexpr uint32_t kClipboardReadBytes = 4096;

// "clipboard HH:MM:SS" of the local time `now` into the zeroed 24-byte name field; "clipboard"
// alone when the local time cannot be had.
void makeClipboardName(char (&name)[kPresetNameBytes], std::time_t now);

// Stores the image of record as "MemoA". Returns 0 or the registry's error code (a record whose
// image cannot be made gives ERROR_NOT_ENOUGH_MEMORY).
int32_t writeClipboardPreset(const PresetRecord& record, int32_t hostBypass, int32_t zoomPercent);

// Reads "MemoA" once into a fixed buffer. True, with *out filled, only when the value is a
// single-preset image (either byte order) that holds a name and all eight values within 0..1;
// otherwise *out is untouched. Host bypass and zoom of the image are not taken.
bool readClipboardPreset(PresetRecord* out);
