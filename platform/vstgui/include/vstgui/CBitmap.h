#pragma once

// Bitmaps: decoded images (CPlatformBitmap), the toolkit bitmap that holds them (CBitmap) and
// pixel access to a decoded image (CBitmapPixelAccess).
//
// A decoded image has a scale factor: an image of 200 x 100 pixels at scale factor 2.0 is a
// picture of 100 x 50 layout pixels, drawn with two device pixels per layout pixel where the
// window's transform allows it. Pixel access works on device pixels.
//
// A picture decoded from PNG is treated as read-only art: drawn at another scale, it is filtered
// once per scale into a copy that later draws copy pixel for pixel (see CDrawContext::drawBitmap).
// Writing through CBitmapPixelAccess drops those copies. Images made blank or around a surface
// (offscreen images) change as they are drawn into and are always drawn from their own pixels.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CColor.h"
#include "vstgui/CGeometry.h"

#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CDrawContext;

// What a toolkit bitmap was made from: an integer resource id, a name, or nothing.
struct CResourceDescription
{
    enum Type : int32_t
    {
        kUnknownType = 0,
        kIntegerType = 1,
        kStringType = 2
    };

    Type type = kUnknownType;
    int32_t id = 0;
    std::string name;

    CResourceDescription() = default;
    CResourceDescription(int32_t resourceId) : type(kIntegerType), id(resourceId) {}
    CResourceDescription(const char* resourceName)
        : type(resourceName ? kStringType : kUnknownType), name(resourceName ? resourceName : "")
    {
    }
};

// One decoded image: 32-bit premultiplied ARGB pixels in native byte order (cairo's ARGB32),
// with a scale factor (1.0 unless set).
class CPlatformBitmap : public CBaseObject
{
public:
    // Reads the next bytes of a PNG stream into buffer: returns the number of bytes read
    // (less than length only at the end of the stream or on an error).
    using ReadFunction = size_t (*)(void* closure, uint8_t* buffer, size_t length);
    // Takes the next bytes of an encoded image: false when they cannot be written, which ends
    // the encoding.
    using WriteFunction = bool (*)(void* closure, const uint8_t* data, size_t length);

    // Decodes a PNG file held in memory; null when the bytes are not a PNG image the decoder accepts.
    static SharedPointer<CPlatformBitmap> createFromPNG(const void* data, size_t size);
    // Decodes a PNG file from a stream; null on any failure.
    static SharedPointer<CPlatformBitmap> createFromPNGStream(ReadFunction read, void* closure);
    // A fully transparent image of width x height pixels; null when a side is below 1 or the
    // image is too large.
    static SharedPointer<CPlatformBitmap> create(int32_t width, int32_t height);
    // Takes a reference to an existing cairo image surface of format ARGB32.
    static SharedPointer<CPlatformBitmap> createFromSurface(cairo_surface_t* surface);

    ~CPlatformBitmap() override;

    int32_t getPixelWidth() const { return width; }
    int32_t getPixelHeight() const { return height; }
    // Logical size: pixel size divided by the scale factor.
    CPoint getSize() const { return {width / scaleFactor, height / scaleFactor}; }
    double getScaleFactor() const { return scaleFactor; }
    // Factors of 0 or less, or not finite, are ignored.
    void setScaleFactor(double factor);

    // Straight (not premultiplied) colour of pixel (x, y); transparent black outside the image.
    CColor getPixel(int32_t x, int32_t y) const;

    // Every pixel fully opaque. Known once for a picture decoded from PNG (until pixel access
    // writes to it); always false for an image that is drawn into.
    bool isOpaque() const;
    // Decoded from PNG: read-only art that may be kept in scaled copies.
    bool isPicture() const { return picture; }

    // Encodes the image as a PNG file; false when the file cannot be written.
    bool writePNG(const char* path) const;
    // Encodes the image as PNG into write, piece by piece (so a caller can put the bytes into a
    // file of its own choosing); false when the encoding or a write failed.
    bool writePNG(WriteFunction write, void* closure) const;

    cairo_surface_t* getSurface() const { return surface; }

private:
    friend class CBitmapPixelAccess;

    explicit CPlatformBitmap(cairo_surface_t* surface);
    static SharedPointer<CPlatformBitmap> asPicture(SharedPointer<CPlatformBitmap> image);
    // Pixels were written: what is known about them and their scaled copies goes.
    void pixelsChanged();

    cairo_surface_t* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    double scaleFactor = 1.0;
    bool picture = false;
    mutable int8_t opaque = -1; // unknown until asked
};

// The toolkit bitmap: a list of decoded images of one picture (usually one), reference counted.
class CBitmap : public CBaseObject
{
public:
    // A bitmap without image.
    CBitmap() = default;
    // A bitmap that records where it comes from; it has no image until one is added.
    explicit CBitmap(const CResourceDescription& description);
    // A bitmap with a new transparent image of that size (pixels at scale factor 1).
    CBitmap(CCoord width, CCoord height);
    // A bitmap holding the given image.
    explicit CBitmap(const SharedPointer<CPlatformBitmap>& image);

    // Logical size of the first image; 0 without one.
    virtual CCoord getWidth() const;
    virtual CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }

    // Draws the part of the bitmap that starts at offset (logical pixels) into rect, clipped to
    // rect, at the given opacity. Nothing when the context's clip and rect do not overlap.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
                      float alpha = 1.f);

    // Appends an image; false for a null image.
    bool addBitmap(const SharedPointer<CPlatformBitmap>& image);
    // The first (current) image, or null.
    CPlatformBitmap* getPlatformBitmap() const;
    // The image with the smallest scale factor at or above scale, else the largest one.
    CPlatformBitmap* getBestPlatformBitmapForScaleFactor(double scale) const;
    size_t getNumPlatformBitmaps() const { return images.size(); }
    // Has images, and every one of them is opaque (drawn over its rectangle, it hides what lies
    // below).
    bool isOpaque() const;

    const CResourceDescription& getResourceDescription() const { return resourceDescription; }

private:
    CResourceDescription resourceDescription;
    std::vector<SharedPointer<CPlatformBitmap>> images;
};

// Pixel iterator over the first image of a bitmap, in device pixels, row by row. It holds its
// own reference to the image, so it stays valid when the bitmap goes first.
class CBitmapPixelAccess : public CBaseObject
{
public:
    // A new iterator (count 1) positioned at (0, 0), or null when the bitmap is null or has no
    // image. premultiplied false makes getColor/setColor work on straight colours.
    static CBitmapPixelAccess* create(CBitmap* bitmap, bool premultiplied = true);

    ~CBitmapPixelAccess() override;

    // Moves to column x, row y; false (and no move) when x or y lies outside the image.
    bool setPosition(uint32_t x, uint32_t y);
    // Next pixel, continuing at column 0 of the next row; false (and no move) at the last pixel.
    bool next();
    // Previous pixel, continuing at the last column of the previous row; false at the first pixel.
    bool previous();
    uint32_t getX() const { return x; }
    uint32_t getY() const { return y; }

    // Colour of the current pixel (red, green, blue, alpha bytes).
    void getColor(CColor& out) const;
    void setColor(const CColor& colour);

    uint32_t getBitmapWidth() const { return width; }
    uint32_t getBitmapHeight() const { return height; }
    bool isPremultiplied() const { return premultiplied; }

private:
    CBitmapPixelAccess(const SharedPointer<CPlatformBitmap>& image, bool premultiplied);

    SharedPointer<CPlatformBitmap> image;
    uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    bool premultiplied = true;
    bool written = false;
};

} // namespace VSTGUI
