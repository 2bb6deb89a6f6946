#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
TEST(Smoke, Runs) {
#ifdef _WIN32
    HWND w = CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(w, nullptr);
    DestroyWindow(w);
#endif
    EXPECT_EQ(sizeof(char16_t), 2u);
}
