#pragma once

// Opening the user manual named by the registry value "ManualPath" (under the settings key;
// never written by the plug-ins: an installer or the user sets it, see the README). The value is
// taken only as text naming an absolute path of an existing regular file that is not a desktop
// entry (".desktop", which the desktop's opener would run as a program); the file itself, with
// every link resolved, is what the shell is asked to open, so nothing in the value can become an
// option or a program of the opener. GUI thread only.

#include <cstddef>

enum class ZUBManualPathCheck
{
    ok,
    missing,        // no key, no value, empty, or longer than 1024 UTF-16 units
    notText,        // not a text value (REG_SZ)
    notAbsolute,    // does not start with "/"
    notRegularFile, // names nothing, a folder, a device, ...
    notReadable,
    desktopEntry, // a ".desktop" file
};

// Reads and checks "ManualPath"; on ok, out holds the resolved path (UTF-8).
ZUBManualPathCheck readUserManualPath(char* out, size_t bytes);

// The configuration menu's "Open": the checked manual through the shell, never waited for. A
// value that fails the checks, or a shell failure, shows "Could not open user manual"; a file
// type no program is set up for shows "Make sure Acrobat Reader is installed" with the caption
// "Could not open manual file".
void openUserManual();
