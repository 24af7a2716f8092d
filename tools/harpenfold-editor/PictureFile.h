#pragma once

// The PNG file of --render-png, written through the project's durable file writer.

#include "vstgui/Headless.h"

#include <string>

// Encodes the window's image as PNG into the file at path: a temporary file next to the file the
// path names (through its links), flushed to the disk and renamed over it only when whole; an
// existing file keeps its permission bits, owner and group. A device or a pipe (/dev/stdout) is
// written into instead. False with a one-line reason when it cannot be written (the old file, if
// any, is then untouched and no temporary file is left).
bool writePictureFile(const VSTGUI::HeadlessWindow& window, const std::string& path, std::string& error);
