/*
 * Provides the platform message box behind systemMessageBox: UTF-8 texts are converted to UTF-16
 * and shown with MessageBoxW as an error box with one OK button.
 */
#include "ZUBMessageBox.h"

#include "ZUBWin32.h"

#include <string>

namespace {

std::u16string toWide(const char* text)
{
    // With a length of -1 the first call returns the needed units including the terminator. A null
    // text counts as empty, and 0 (failure) gives an empty string.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text ? text : "", -1, nullptr, 0);
    if (units <= 0)
        return std::u16string();
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text ? text : "", -1, wide.data(), units);
    // Drops the terminator that the -1 length counted.
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

class SystemMessageBox final : public ZUBMessageBox
{
public:
    void showError(const char* caption, const char* text) override
    {
        const std::u16string wideText = toWide(text);
        const std::u16string wideCaption = toWide(caption);
        MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR);
    }
};

} // namespace

ZUBMessageBox& systemMessageBox()
{
    // A function-local static: built on the first call, after which every caller gets the same
    // box.
    static SystemMessageBox box;
    return box;
}
