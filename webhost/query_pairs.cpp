#include "query_pairs.h"

#include <cwchar>

namespace {

unsigned HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return static_cast<unsigned>(c - L'0');
    if (c >= L'A' && c <= L'F')
        return static_cast<unsigned>(c - L'A' + 10);
    if (c >= L'a' && c <= L'f')
        return static_cast<unsigned>(c - L'a' + 10);
    return 0;
}

// Appends to a buffer whose capacity has been computed for the worst case. The bound is
// checked all the same, keeping room for three terminators, so that a mistake would cut
// the list and still leave it well formed instead of overrunning it.
class ListWriter {
public:
    ListWriter(wchar_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Put(wchar_t c) {
        if (used_ + 3 < capacity_)
            out_[used_++] = c;
    }
    void Finish() {
        for (size_t i = 0; i < 3; ++i)
            out_[used_ + i] = L'\0';
    }

private:
    wchar_t* out_;
    size_t capacity_;
    size_t used_ = 0;
};

} // namespace

std::unique_ptr<wchar_t[]> DecodeQueryPairs(const wchar_t* address) {
    if (!address)
        address = L"";
    const size_t length = std::wcslen(address);
    // A query of m characters gives at most m + 3 (a pair without '=' adds two terminators,
    // the list one), so length + 2 in all; the writer keeps three more in reserve.
    const size_t capacity = length + 6;
    std::unique_ptr<wchar_t[]> list(new wchar_t[capacity]);
    ListWriter w(list.get(), capacity);

    const wchar_t* mark = std::wcschr(address, L'?');
    const wchar_t* p = mark ? mark + 1 : address + length;
    while (*p) {
        while (*p && *p != L'=')
            w.Put(*p++);
        w.Put(L'\0');
        if (*p == L'=')
            ++p;

        while (*p && *p != L'&') {
            if (*p == L'%' && p[1] && p[2]) {
                const unsigned v = HexValue(p[1]) * 16 + HexValue(p[2]);
                w.Put(v ? static_cast<wchar_t>(v) : L'%');
                p += 3;
            } else if (*p == L'+') {
                w.Put(L' ');
                ++p;
            } else {
                w.Put(*p++);
            }
        }
        w.Put(L'\0');
        if (*p == L'&')
            ++p;
    }
    w.Put(L'\0');
    w.Finish();
    return list;
}

const wchar_t* FindQueryParam(const wchar_t* pairs, const wchar_t* name) {
    if (!pairs || !name)
        return nullptr;
    while (*pairs) {
        const wchar_t* value = pairs + std::wcslen(pairs) + 1;
        if (std::wcscmp(pairs, name) == 0)
            return value;
        pairs = value + std::wcslen(value) + 1;
    }
    return nullptr;
}
