// Byte text to wide text, as the dialog and the script bridge show and send it.
#pragma once

#include <cstddef>

// Widens the byte string src into dst, which holds dstCount characters; the result is
// cut at dstCount - 1 characters and always terminated (nothing is written when
// dstCount is 0). Bytes are taken as Latin-1. Returns the number of characters written.
size_t WidenText(wchar_t* dst, size_t dstCount, const char* src);
