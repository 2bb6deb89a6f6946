// Query strings of navigation addresses: decoding into name/value pairs and look-ups.
#pragma once

#include <memory>

// Decodes the query of an address (what follows its first '?'; '#' and further '?' are
// ordinary characters) into a pair list: NUL-terminated names and values in turn, ended
// by an empty string where the next name would begin. Names run to the next '=' and are
// copied as they are; values run to the next '&', with "%XY" giving one character from
// the two hexadecimal digits (any other character counts 0, and a result of 0 gives '%'),
// a '%' with fewer than two characters behind it copied, and '+' giving a space. A null
// address counts as empty. The list is never longer than the address plus three
// characters. Allocation failure throws.
std::unique_ptr<wchar_t[]> DecodeQueryPairs(const wchar_t* address);

// The value of the first pair whose name equals name (exact, case-sensitive), or null.
// The walk ends at the first empty name. Null pairs or a null name give null.
const wchar_t* FindQueryParam(const wchar_t* pairs, const wchar_t* name);
