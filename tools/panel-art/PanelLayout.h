#pragma once

// Where the product panel puts its controls (logical pixels of the 435 x 327 panel at 100 %),
// so the backgrounds carry names, scales and value windows exactly under them.

namespace panelart {

struct Rect
{
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

// Every text a user reads on the art is set at kTextSize or larger. The art is drawn at twice its
// logical size and shown halved at 100 %: capitals and figures of this size are then 8 device
// pixels high (Liberation Sans: cap height 0.688 em), the least that reads at arm's length.
inline constexpr double kTextSize = 11.7;

inline constexpr double kPanelWidth = 435;
inline constexpr double kPanelHeight = 327;
// The top strip of the front panel: a click on it turns the panel over.
inline constexpr Rect kTopStrip{0, 0, 435, 42};

// Knob film strips: 17 columns x 18 rows of square frames, the first 301 used, frames running
// down each column first. Frame 0 is the minimum, frame 300 the maximum.
inline constexpr int kStripColumns = 17;
inline constexpr int kStripRows = 18;
inline constexpr int kKnobFrames = 301;
inline constexpr double kLargeKnobCell = 70;
inline constexpr double kSmallKnobCell = 55;
// The pointer sweeps 270 degrees: minimum at the lower left, centre straight up, maximum at the
// lower right (the knob's own angle-to-value mapping uses the same arc).
inline constexpr double kKnobSweepDegrees = 270;

// CentreMarked: the middle of the sweep means something (no transposition, strings at
// pitch, unity gain) and gets a long tick.
enum class Scale
{
    Plain,
    CentreMarked
};

struct KnobPlace
{
    const char* name;
    double x, y; // top-left corner of the knob's cell
    bool large;
    Rect valueLabel; // the value text under the knob (black text, centred)
    const char* minLegend;
    const char* maxLegend;
    Scale scale;
    // Where the end legends sit: legendGap beside the ends of the sweep, their middle legendDrop
    // below them (room left by the Transpose knob's plate and the bypass switch).
    double legendGap = 3;
    double legendDrop = 1;
};

inline constexpr KnobPlace kKnobs[] = {
    {"OUTPUT", 323, 217, true, {329, 287, 392, 301}, "-\u221e", "+12", Scale::CentreMarked},
    {"MIX", 38, 217, true, {46, 287, 109, 301}, "DRY", "WET", Scale::Plain},
    {"DECAY", 38, 69, true, {45, 139, 108, 153}, "0", "100", Scale::Plain},
    {"DAMP", 323, 69, true, {329, 139, 392, 153}, "0", "100", Scale::Plain},
    {"TRANSPOSE", 181, 69, true, {186, 139, 249, 153}, "-24", "+24", Scale::CentreMarked, 6, 4},
    {"TUNE", 118, 151, false, {115, 204, 178, 218}, "-100", "+100", Scale::CentreMarked},
    {"DETUNE", 261, 151, false, {258, 204, 321, 218}, "0", "100", Scale::Plain},
};

// The bypass switch: two states of 64 x 116 stacked (off above, on below).
inline constexpr Rect kBypassSwitch{186, 202, 250, 318};

// Rear panel.
inline constexpr Rect kVersionLabel{321, 110, 446, 126}; // left-aligned, light text
inline constexpr Rect kWebButton{105, 191, 330, 211};    // three states of 225 x 20 stacked
inline constexpr Rect kCreditLabel{106, 292, 331, 308};  // centred, light text

// The designer picture of the preset browser: 120 x 120.
inline constexpr double kDesignerSize = 120;

} // namespace panelart
