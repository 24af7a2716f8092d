#pragma once

#include <string>

namespace panelart {

// Each draws one image of the editor and writes it as a PNG; false (with a message) on failure.
// Sizes are in image pixels, twice the logical size.
bool writeFrontPanel(const std::string& path);      // 870 x 654
bool writeRearPanel(const std::string& path);       // 870 x 654
bool writeBypassSwitch(const std::string& path);    // 128 x 464: off above, on below
bool writeWebButton(const std::string& path);       // 450 x 120: normal, hover, pressed
bool writeDesignerPicture(const std::string& path); // 240 x 240
// The knob strips are in KnobArt.h (writeKnobStrip).
} // namespace panelart
