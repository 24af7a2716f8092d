#pragma once

// Helpers shared by the files of the Win32 stand-in; not part of its interface.

#include "ZUBWin32.h"

#include <cstddef>
#include <cstdint>

namespace zubwin32::detail {

// UTF-8 (invalid bytes as U+DC80..U+DCFF) to UTF-16. Converts `length` bytes; writes at most
// `capacity` units when out is not null. Returns the units the whole input needs.
size_t utf8ToUtf16(const char* in, size_t length, char16_t* out, size_t capacity);
// UTF-16 to UTF-8 (U+DC80..U+DCFF back to single bytes, other lone surrogates as U+FFFD).
size_t utf16ToUtf8(const char16_t* in, size_t length, char* out, size_t capacity);

// NUL-terminated conversions into a fixed buffer. False (out empty) when the text does not fit.
bool wideToNarrow(LPCWSTR in, char* out, size_t capacity);
bool narrowToWide(const char* in, WCHAR* out, size_t capacity);

// Opens a regular file (also through a link) read-only without ever blocking: a descriptor, or
// -1 (errno set) when it cannot be opened or is anything but a regular file.
int openRegularFile(const char* path);

// Length-bounded copy that always terminates; false when cut.
bool copyText(char* out, size_t capacity, const char* in);
bool appendText(char* out, size_t capacity, const char* in);

} // namespace zubwin32::detail
