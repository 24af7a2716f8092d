#pragma once

#include "ZUBBitmapPixelAcces.h"
#include "ZUBResource.h"

namespace VSTGUI {
class CBitmap;
class CBitmapPixelAccess;
} // namespace VSTGUI

namespace Quendra {

// ZUBBitmap over a toolkit bitmap. Not reference-counted: whoever makes a wrapper deletes it,
// which releases its reference to the toolkit bitmap.
class CZUBBitmapWrapper : public ZUBBitmap
{
public:
    // A new embedded-image bitmap (CZUBBitmap) for the id; id -1 makes a wrapper without bitmap.
    explicit CZUBBitmapWrapper(int32_t id);
    // Around an existing toolkit bitmap, holding a reference of its own (null: none).
    explicit CZUBBitmapWrapper(VSTGUI::CBitmap* bitmap);
    ~CZUBBitmapWrapper() override;

    CZUBBitmapWrapper(const CZUBBitmapWrapper&) = delete;
    CZUBBitmapWrapper& operator=(const CZUBBitmapWrapper&) = delete;

    void remember() override {}
    void forget() override {}
    double getWidth() override;
    double getHeight() override;
    // Decodes an embedded image first; the iterator is empty when there is no decoded image.
    ZUBBitmapPixelAcces* createPixelAccess() override;

    VSTGUI::CBitmap* getToolkitBitmap() const { return bitmap; }

private:
    VSTGUI::CBitmap* bitmap = nullptr;
};

// ZUBBitmapPixelAcces over a toolkit pixel iterator (premultiplied, device pixels).
// Reference-counted together with the iterator it wraps.
class CZUBBitmapPixelAccessWrapper : public ZUBBitmapPixelAcces
{
public:
    // Takes over the creation reference of access (may be null).
    explicit CZUBBitmapPixelAccessWrapper(VSTGUI::CBitmapPixelAccess* access);

    void remember() override;
    void forget() override;
    bool setPosition(uint32_t x, uint32_t y) override;
    bool next() override;
    bool previous() override;
    uint32_t getX() override;
    uint32_t getY() override;
    void getColour(ZUBColour& out) override;
    void setColour(const ZUBColour& colour) override;

    int32_t getReferenceCount() const { return count; }

private:
    ~CZUBBitmapPixelAccessWrapper() override;

    VSTGUI::CBitmapPixelAccess* access = nullptr;
    int32_t count = 1;
};

} // namespace Quendra
