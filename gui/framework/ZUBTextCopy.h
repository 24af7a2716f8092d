#pragma once

#include <cstddef>

// Copies src into dst of capacity bytes (at least 1), cut at capacity - 1 bytes and zero-terminated.
// A cut never splits a UTF-8 sequence: a partial character would make the text invalid for the
// text renderer. A null src gives the empty text. Returns the number of bytes copied.
size_t copyTextCut(char* dst, size_t capacity, const char* src);
