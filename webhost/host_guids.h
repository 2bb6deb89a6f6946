// Interface and class ids the host uses that the toolchain's libraries may lack.
#pragma once

#include <windows.h>

extern const GUID kClsidWebBrowser;        // {8856F961-340A-11D0-A96B-00C04FD705A2}
extern const GUID kDiidDWebBrowserEvents2; // {34A715A0-6587-11D0-924A-0020AFC7AC4D}
extern const GUID kIidDocHostUIHandler;    // {BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}
extern const GUID kIidDocHostShowUI;       // {C4D244B0-D43E-11CF-893B-00AA00BDCE1A}
