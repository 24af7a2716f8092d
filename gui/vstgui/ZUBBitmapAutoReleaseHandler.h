#pragma once

#include <cstdint>

namespace Quendra {

class CZUBBitmapWrapper;

// Holds the process-wide bitmap of one embedded image from library load to unload. The bitmap is
// made at once but decodes on its first draw or size query, so each image is decoded at most
// once per process and shared by every window. GUI thread (load and unload: the loading thread).
class ZUBBitmapAutoReleaseHandler
{
public:
    explicit ZUBBitmapAutoReleaseHandler(int32_t id);
    // Deletes the wrapper, which releases the toolkit bitmap and its decoded image.
    ~ZUBBitmapAutoReleaseHandler();

    ZUBBitmapAutoReleaseHandler(const ZUBBitmapAutoReleaseHandler&) = delete;
    ZUBBitmapAutoReleaseHandler& operator=(const ZUBBitmapAutoReleaseHandler&) = delete;

    CZUBBitmapWrapper* get() const { return bitmap; }
    int32_t getId() const { return id; }

private:
    int32_t id;
    CZUBBitmapWrapper* bitmap;
};

// Steps of the set-up at load and of the release at unload, recorded in the order they ran.
using ZUBGuiGlobalsTraceSink = void (*)(const char* step);
// Also hands every later step to sink (null: none); the text lives only during the call.
void setGuiGlobalsTraceSink(ZUBGuiGlobalsTraceSink sink);
// Copies up to capacity recorded steps into steps; returns how many there are in all.
int32_t getGuiGlobalsTrace(const char** steps, int32_t capacity);
// Records a step of another part of the library's unload (the shared idle handler's release)
// with the globals' own. step must be a literal.
void traceGuiGlobalsStep(const char* step);

} // namespace Quendra
