#pragma once

// A program whose file goes to its own standard output (`-o /dev/stdout`, a pipe) must keep its
// report lines out of that file's bytes.

#include <string>

// Whether path names the file or pipe that standard output is (not a device: /dev/null keeps
// nothing that lines printed into it could spoil).
bool namesStandardOutput(const std::string& path);

// When path names standard output: a name for a copy of that descriptor, which the program then
// writes its file through, and standard output itself goes to standard error from here on, so
// its report lines reach the user and never the file. Otherwise path as it is.
std::string takeStandardOutputFor(const std::string& path);
