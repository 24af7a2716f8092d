#pragma once

#include <string>

namespace panelart {

// Puts the images of artFolder together as the editor shows them (knobs at a few values, value
// texts in the editor's font, the rear panel's labels, every state of the buttons) at 100 % and
// 400 % and writes preview-*-100.png and preview-*-400.png files into previewFolder, to judge
// the art without building the plug-in.
bool writePreviews(const std::string& artFolder, const std::string& previewFolder);

} // namespace panelart
