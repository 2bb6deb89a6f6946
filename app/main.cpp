// Entry point of pathquill.exe.
#include "main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    RunApplication(instance);
    return 0;
}
