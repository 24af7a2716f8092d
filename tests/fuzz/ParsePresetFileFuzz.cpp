// A .zub file of any content, read through a memory FILE.

#include "FuzzChecks.h"
#include "ZUBPresetFormats.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // fmemopen needs a buffer even for an empty file
    FILE* file = fmemopen(bytes.data(), size, "rb");
    PresetRecord record = startRecord();
    parsePresetFile(file, &record);
    if (file)
        std::fclose(file);
    checkRecord(record);
    return 0;
}
