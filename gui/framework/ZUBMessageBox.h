#pragma once

// A failure the user must see, told by the editor: the caption names what failed ("Save
// preset"), the text says why. GUI thread only.

class ZUBMessageBox
{
public:
    virtual ~ZUBMessageBox() = default;

    // Texts are UTF-8. Returns at once: the box is shown while the host's GUI thread goes on.
    virtual void showError(const char* caption, const char* text) = 0;
};

// The platform's message box (MessageBoxW of platform/win32).
ZUBMessageBox& systemMessageBox();
