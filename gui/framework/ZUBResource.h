#pragma once

#include <cstdint>

class ZUBBitmapPixelAcces;

// Base of the engine's resources. Fonts are reference-counted (count 1 at creation; the object
// deletes itself at the last forget); bitmaps are not: their remember and forget do nothing and a
// bitmap lives until whoever made it deletes it.
class ZUBResource
{
public:
    virtual ~ZUBResource() = default;
    virtual void remember() = 0;
    virtual void forget() = 0;
};

// An image. Sizes are logical: embedded art is drawn at twice the resolution, so a bitmap reports
// half its pixel size.
class ZUBBitmap : public ZUBResource
{
public:
    // Logical size; 0 when the bitmap has no image.
    virtual double getWidth() = 0;
    virtual double getHeight() = 0;
    // A new pixel iterator (count 1) over the image; null when the bitmap has no image object.
    virtual ZUBBitmapPixelAcces* createPixelAccess() = 0;
};

class ZUBFont : public ZUBResource
{
public:
    // Family name ("Arial"); null for a font made without a name.
    virtual const char* getName() = 0;
    // Size in points; 0 for a font made without a name.
    virtual double getSize() = 0;
};
