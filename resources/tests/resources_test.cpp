// The resources as the program carries them: the main dialog template, the marker image
// (decoded by the image object) and the icons, all in language 1049.
#include "pq_image.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr WORD kRussian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
static_assert(kRussian == 1049, "the resources' language");

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

std::vector<WORD> Languages(LPCWSTR type, int id) {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(nullptr, type, MAKEINTRESOURCEW(id), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

const BYTE* ResourceBytes(LPCWSTR type, int id, DWORD* size) {
    HRSRC resource = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), kRussian);
    if (resource == nullptr)
        return nullptr;
    *size = SizeofResource(nullptr, resource);
    return static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
}

TEST(Resources, AllCarryLanguage1049) {
    const std::vector<WORD> russian = {kRussian};
    EXPECT_EQ(Languages(RT_DIALOG, IDD_MAIN), russian);
    EXPECT_EQ(Languages(RT_RCDATA, IDR_MARKER_PNG), russian);
    EXPECT_EQ(Languages(RT_GROUP_ICON, IDI_PATHQUILL), russian);
    EXPECT_EQ(Languages(RT_GROUP_ICON, IDI_PATHQUILL_SMALL), russian);
}

// Reads an extended dialog template.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, DWORD size) : data_(data), size_(size) {}
    WORD Word() {
        WORD v = 0;
        if (pos_ + 2 <= size_)
            v = static_cast<WORD>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    DWORD Dword() {
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::wstring Text() {
        std::wstring text;
        for (WORD c = Word(); c != 0 && pos_ <= size_; c = Word())
            text += static_cast<wchar_t>(c);
        return text;
    }
    // A class or a text given as a string or as 0xFFFF and an ordinal ("#n").
    std::wstring NameOrOrdinal() {
        if (pos_ + 2 <= size_ && data_[pos_] == 0xFF && data_[pos_ + 1] == 0xFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return Text();
    }
    void AlignDword() { pos_ = (pos_ + 3) & ~static_cast<DWORD>(3); }
    bool Ok() const { return pos_ <= size_; }

private:
    const BYTE* data_;
    DWORD size_;
    DWORD pos_ = 0;
};

std::wstring ClassName(std::wstring name) {
    if (name == L"#128")
        return L"button";
    if (name == L"#129")
        return L"edit";
    if (name == L"#130")
        return L"static";
    if (name == L"#131")
        return L"listbox";
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towlower(c));
    return name;
}

struct ControlRow {
    DWORD id;
    const wchar_t* windowClass;
    const wchar_t* text; // null: not looked at
    DWORD style;
    short x, y, cx, cy;
};

TEST(Resources, MainDialogTemplateIsExactlyTheTable) {
    DWORD size = 0;
    const BYTE* data = ResourceBytes(RT_DIALOG, IDD_MAIN, &size);
    ASSERT_NE(data, nullptr);
    TemplateReader t(data, size);
    EXPECT_EQ(t.Word(), 1); // extended template
    EXPECT_EQ(t.Word(), 0xFFFF);
    t.Dword();                // help id
    EXPECT_EQ(t.Dword(), 0u); // extended style
    EXPECT_EQ(t.Dword(), static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                            DS_MODALFRAME | DS_SETFONT));
    const WORD count = t.Word();
    EXPECT_EQ(t.Short(), 22);
    EXPECT_EQ(t.Short(), 17);
    EXPECT_EQ(t.Short(), 475);
    EXPECT_EQ(t.Short(), 278);
    EXPECT_EQ(t.NameOrOrdinal(), L""); // no menu
    EXPECT_EQ(t.NameOrOrdinal(), L""); // the dialog class
    EXPECT_EQ(t.Text(), L"Pathquill 1.03");
    EXPECT_EQ(t.Word(), 10);  // points
    EXPECT_EQ(t.Word(), 400); // weight
    EXPECT_EQ(t.Byte(), 0);   // not italic
    EXPECT_EQ(t.Byte(), 204); // Cyrillic
    EXPECT_EQ(t.Text(), L"Tahoma");

    const DWORD none = static_cast<DWORD>(-1);
    const DWORD push = WS_CHILD | BS_PUSHBUTTON | BS_FLAT | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
    const DWORD label = WS_CHILD | WS_VISIBLE | WS_GROUP;
    const ControlRow rows[] = {
        {IDC_LOAD_ROUTE, L"button", L"Load Route", push, 305, 261, 54, 11},
        {IDC_DRAG_MAP, L"button", L"Drag Map", WS_CHILD | BS_AUTORADIOBUTTON | WS_VISIBLE, 43, 262,
         47, 10},
        {IDC_ADD_POINTS, L"button", L"Add Points", WS_CHILD | BS_AUTORADIOBUTTON | WS_VISIBLE, 95,
         262, 50, 10},
        {none, L"button", L"", WS_CHILD | BS_GROUPBOX | WS_VISIBLE, 8, 0, 458, 16},
        {none, L"static", nullptr, label, 12, 6, 116, 8},
        {IDC_WEB_LINK, L"static", nullptr, label, 195, 6, 79, 8},
        {IDC_MAP_AREA, L"button", L"", WS_CHILD | BS_GROUPBOX | BS_FLAT, 8, 19, 289, 238},
        {IDC_SAVE_ROUTE, L"button", L"Save Route", push | WS_DISABLED, 362, 261, 50, 11},
        {none, L"static", nullptr, label, 397, 6, 64, 8},
        {IDC_CLEAR_ROUTE, L"button", L"Clear Route", push | WS_DISABLED, 415, 261, 50, 11},
        {IDC_ROUTE_LIST, L"listbox", L"",
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
             LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
         303, 19, 162, 217},
        {none, L"static", L"Route Length (Km):", label, 328, 243, 65, 8},
        {IDC_ROUTE_LENGTH, L"edit", L"",
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_NUMBER | ES_AUTOHSCROLL |
             ES_RIGHT,
         394, 242, 43, 12},
        {IDC_RETRIEVE_LOCATIONS, L"button", L"Retrieve locations",
         WS_CHILD | BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 202, 260, 75, 13},
    };
    ASSERT_EQ(count, sizeof rows / sizeof rows[0]);
    for (const ControlRow& row : rows) {
        t.AlignDword();
        t.Dword(); // help id
        EXPECT_EQ(t.Dword(), 0u) << row.id;
        EXPECT_EQ(t.Dword(), row.style) << row.id;
        EXPECT_EQ(t.Short(), row.x) << row.id;
        EXPECT_EQ(t.Short(), row.y) << row.id;
        EXPECT_EQ(t.Short(), row.cx) << row.id;
        EXPECT_EQ(t.Short(), row.cy) << row.id;
        EXPECT_EQ(t.Dword(), row.id);
        EXPECT_EQ(ClassName(t.NameOrOrdinal()), row.windowClass) << row.id;
        const std::wstring text = t.NameOrOrdinal();
        if (row.text != nullptr) {
            EXPECT_EQ(text, row.text) << row.id;
        }
        const WORD extra = t.Word();
        for (WORD i = 0; i < extra; ++i)
            t.Byte();
        EXPECT_EQ(extra, 0) << row.id;
    }
    EXPECT_TRUE(t.Ok());
}

TEST(Resources, IconGroupsHoldTheProgramIcons) {
    const struct {
        int id;
        std::vector<int> sizes;
    } groups[] = {{IDI_PATHQUILL, {32, 16}}, {IDI_PATHQUILL_SMALL, {16}}};
    for (const auto& group : groups) {
        DWORD size = 0;
        const BYTE* data = ResourceBytes(RT_GROUP_ICON, group.id, &size);
        ASSERT_NE(data, nullptr) << group.id;
        ASSERT_GE(size, 6u);
        const int count = data[4] | data[5] << 8;
        ASSERT_EQ(size, 6u + 14u * count);
        std::vector<int> sizes;
        for (int i = 0; i < count; ++i) {
            const BYTE* entry = data + 6 + 14 * i;
            EXPECT_EQ(entry[0], entry[1]);           // square
            EXPECT_EQ(entry[6] | entry[7] << 8, 32); // bits per pixel
            sizes.push_back(entry[0]);
        }
        EXPECT_EQ(sizes, group.sizes) << group.id;
        for (int s : group.sizes) {
            HICON icon = static_cast<HICON>(LoadImageW(
                GetModuleHandleW(nullptr), MAKEINTRESOURCEW(group.id), IMAGE_ICON, s, s, 0));
            EXPECT_NE(icon, nullptr) << group.id << " " << s;
            DestroyIcon(icon);
        }
    }
}

class PqImageTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }

    static const BYTE* Pixel(const PqImage& image, UINT x, UINT y) {
        return image.Pixels() + (static_cast<size_t>(y) * image.Width() + x) * 4;
    }
};

TEST_F(PqImageTest, DecodesTheMarkerPin) {
    PqImage image;
    ASSERT_TRUE(image.LoadFromResource(
        FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MARKER_PNG), RT_RCDATA), nullptr));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.Width(), 20u);
    EXPECT_EQ(image.Height(), 34u);
    // BGRA: transparent corners, a white dot in the head, the tip at the bottom near (9, 33).
    EXPECT_EQ(Pixel(image, 0, 0)[3], 0);
    EXPECT_EQ(Pixel(image, 19, 0)[3], 0);
    EXPECT_EQ(Pixel(image, 0, 33)[3], 0);
    EXPECT_EQ(Pixel(image, 19, 33)[3], 0);
    const BYTE* dot = Pixel(image, 9, 9);
    EXPECT_EQ(dot[0], 255);
    EXPECT_EQ(dot[3], 255);
    const BYTE* body = Pixel(image, 9, 20);
    EXPECT_EQ(body[3], 255);
    EXPECT_GT(body[2], body[0]); // red
    EXPECT_GT(Pixel(image, 9, 33)[3], 128);
    EXPECT_EQ(Pixel(image, 7, 33)[3], 0);
    EXPECT_EQ(Pixel(image, 11, 33)[3], 0);
}

TEST_F(PqImageTest, WhatIsNoPngLeavesTheImageEmpty) {
    PqImage image;
    EXPECT_FALSE(image.LoadFromResource(nullptr, nullptr));
    EXPECT_FALSE(image.IsValid());

    DWORD size = 0;
    const BYTE* png = ResourceBytes(RT_RCDATA, IDR_MARKER_PNG, &size);
    ASSERT_NE(png, nullptr);
    ASSERT_TRUE(image.LoadFromMemory(png, size));

    const char notPng[] = "GIF89a not a png at all";
    EXPECT_FALSE(image.LoadFromMemory(notPng, sizeof notPng));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.Width(), 0u);
    EXPECT_EQ(image.Pixels(), nullptr);

    // A PNG cut short.
    EXPECT_FALSE(image.LoadFromMemory(png, size / 2));
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.LoadFromMemory(png, 0));
}

} // namespace
