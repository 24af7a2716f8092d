/*
 * Linear scan of the resource table: the first entry whose id matches wins, else null.
 */
#include "ZUBEmbeddedImages.h"

#include "ZUBResourceData.h"

namespace Quendra {

const ZUBResourceData* findEmbeddedImage(int32_t id)
{
    for (const ZUBResourceData& entry : kZUBResourceData) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace Quendra
