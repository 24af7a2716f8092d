#pragma once

#include <string>

namespace zubtest {

// Creates a fresh temporary folder and points HOME, USERPROFILE, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_DATA_HOME into it. The test main calls it once per process before
// static initialisation; tests that need a clean home of their own call it again. Returns the folder.
std::string useTemporaryHome();

// The folder of the last useTemporaryHome() call.
const std::string& temporaryHome();

// Creates a fresh empty folder below the temporary home.
std::string makeTempDir(const char* stem);

} // namespace zubtest
