#pragma once

#include "PanelLayout.h"

#include <cairo.h>

#include <string>

namespace panelart {

// Proportions of one knob, in logical pixels of its square cell.
struct KnobGeometry
{
    double cell;
    double skirtRadius;  // the ridged outer body
    double capRadius;    // the spun-metal top
    double pointerInner; // pointer line on the cap, from this radius ...
    double pointerOuter; // ... to this one
    double pointerWidth;
    int ridges;
};

const KnobGeometry& knobGeometry(bool large);

// The pointer angle of a frame in radians, measured from straight up, clockwise.
double knobFrameAngle(int frame);

// Draws the whole film strip of the large or the small knob and writes it as a PNG.
bool writeKnobStrip(bool large, const std::string& path);

// Draws the scale printed on the panel around a knob: ticks over the pointer's sweep and the
// two end legends. Colours suit a light panel.
void drawKnobScale(cairo_t* cr, const KnobPlace& knob);

} // namespace panelart
