#pragma once

#include <cstddef>

// Copies src into dst of capacity bytes (at least 1), cut at capacity - 1 bytes and zero-terminated.
// A cut never splits a UTF-8 sequence: a partial character would make the text invalid for the
// text renderer. A null src gives the empty text. Returns the number of bytes copied.
size_t copyTextCut(char* dst, size_t capacity, const char* src);

// A fixed name field of fieldBytes bytes (terminated or not) into dst, which holds fieldBytes
// bytes, as whole UTF-8 characters: at most fieldBytes - 1 bytes, and a last character whose bytes
// are not all there (a name cut by a byte count) is left out. A field without its terminator (a
// bad image) or cut inside a character would hand the text renderer and the file dialog an
// invalid text.
void copyNameField(char* dst, const char* field, size_t fieldBytes);
