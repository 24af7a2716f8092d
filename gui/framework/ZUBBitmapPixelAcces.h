#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

// Iterator over the device pixels of a bitmap's image, row by row. Reference-counted: count 1 at
// creation, deletes itself at the last forget. An iterator without an underlying image answers
// every operation with false or 0 and changes nothing.
class ZUBBitmapPixelAcces
{
public:
    virtual ~ZUBBitmapPixelAcces() = default;
    virtual void remember() = 0;
    virtual void forget() = 0;
    // Column x, row y; false when either lies beyond the last column or row.
    virtual bool setPosition(uint32_t x, uint32_t y) = 0;
    // Next pixel, continuing at column 0 of the next row; false at the last pixel.
    virtual bool next() = 0;
    // Previous pixel, continuing at the last column of the previous row; false at the first.
    virtual bool previous() = 0;
    virtual uint32_t getX() = 0;
    virtual uint32_t getY() = 0;
    virtual void getColour(ZUBColour& out) = 0;
    virtual void setColour(const ZUBColour& colour) = 0;
};
