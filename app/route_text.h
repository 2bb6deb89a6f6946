// The text of a route list entry: number, coordinates with hemisphere letters and, when
// there is one, the place name in brackets.
#pragma once

#include <cstddef>

// Most characters an entry holds; a longer text is cut there.
constexpr size_t kRouteEntryMaxChars = 127;

// Writes the entry of point number (1-based) into out, which holds outChars characters:
// "%02d: %f %c, %f %c" from the number, the absolute latitude with 'N' or 'S' and the
// absolute longitude with 'E' or 'W', followed by " (" name ")" when name is not empty.
// A coordinate below zero gives 'S' or 'W'; zero, of either sign, gives 'N' or 'E'. Numbers
// are written with '.' whatever the locale. The text is cut at kRouteEntryMaxChars and at
// outChars - 1 characters and always terminated (nothing is written when outChars is 0).
// Returns the number of characters written.
size_t FormatRouteEntry(wchar_t* out, size_t outChars, int number, double latitude,
                        double longitude, const wchar_t* name);

// Writes the total route length in kilometres as "%.1f" writes it in the C locale, cut at
// outChars - 1 characters and terminated. Returns the number of characters written.
size_t FormatRouteLength(wchar_t* out, size_t outChars, double kilometres);
