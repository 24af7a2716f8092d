#pragma once

#include "ArtFonts.h"

#include <cairo.h>

#include <cstdint>
#include <initializer_list>

namespace panelart {

// Colours are written 0xRRGGBB; alpha is given apart.
void setColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);

// Gradients, made and used in one go: fillWith and strokeWith paint the current path with the
// pattern and release it.
struct Stop
{
    double offset;
    uint32_t rgb;
    double alpha = 1.0;
};
cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
// Top to bottom, the usual light.
cairo_pattern_t* vertical(double top, double bottom, std::initializer_list<Stop> stops);
cairo_pattern_t* radial(double x0, double y0, double r0, double x1, double y1, double r1,
                        std::initializer_list<Stop> stops);
void fillWith(cairo_t* cr, cairo_pattern_t* pattern);
void strokeWith(cairo_t* cr, cairo_pattern_t* pattern, double lineWidth);

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double x, double y, double r);
// A line from radius r0 to r1 at angle a (radians from straight up, clockwise) around (cx, cy).
void radialLine(cairo_t* cr, double cx, double cy, double r0, double r1, double a);
// The point at radius r and angle a (from straight up, clockwise) around (cx, cy).
void polar(double cx, double cy, double r, double a, double& x, double& y);

// Text. Sizes are in logical pixels; tracking is extra space after every character (logical
// pixels). Text is turned into a path, so it can be filled with any source.
enum class Align
{
    Left,
    Centre,
    Right
};
struct TextStyle
{
    Typeface face;
    double size;
    double tracking = 0.0;
};
double textWidth(cairo_t* cr, const TextStyle& style, const char* text);
// Adds the outline of text with its baseline at y to the current path; x is the left edge,
// the centre or the right edge by align.
void textPath(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align);
// Fills the text in one colour.
void drawText(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align,
              uint32_t rgb, double alpha = 1.0);
// Text pressed into a surface: a dark copy above and a light copy below the face colour.
void drawEngravedText(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align,
                      uint32_t rgb, double lightAlpha, double darkAlpha);

// Shapes for drawSoftShadow: the data is the struct beside each.
struct RoundBox
{
    double x, y, w, h, r;
};
void roundBoxShape(cairo_t* cr, const void* roundBox);
struct Disc
{
    double x, y, r;
};
void discShape(cairo_t* cr, const void* disc);

// A soft shadow of whatever path-drawing callback paints, blurred by radius logical pixels
// and painted with colour and alpha at (dx, dy). Works in the context's user space.
using ShapeFn = void (*)(cairo_t* cr, const void* data);
void drawSoftShadow(cairo_t* cr, ShapeFn shape, const void* data, double dx, double dy, double radius,
                    uint32_t rgb, double alpha);

// Blurs an A8 or ARGB32 image surface in place (three box passes approximate a Gaussian of
// the given radius in pixels).
void blurSurface(cairo_surface_t* surface, int radius);

// Adds a fine, even grain to every opaque pixel of an ARGB32 surface: each pixel's colour
// moves by up to +-amount levels (the same for red, green and blue), repeatably for a seed.
void addGrain(cairo_surface_t* surface, double amount, uint64_t seed);

// A small, repeatable random source (the art never depends on the C library's generator).
class ArtRandom
{
public:
    explicit ArtRandom(uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    uint64_t next();
    double uniform(); // [0, 1)
private:
    uint64_t state_;
};

// A countersunk cross-head screw of radius r at (x, y), slot turned by angle (radians).
void drawScrew(cairo_t* cr, double x, double y, double r, double angle);

} // namespace panelart
