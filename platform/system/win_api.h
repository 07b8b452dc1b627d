#pragma once
// The Win32-named functions the component code calls, over WindowSystem::Current().

#include "platform/system/gdi.h"
#include "platform/system/modules.h"
#include "platform/system/win_types.h"
#include "platform/system/window_system.h"

HWND GetWindow(HWND window, UINT relation);
int GetClassNameA(HWND window, char* buffer, int bufferSize);
BOOL GetClientRect(HWND window, TRect* rect);
BOOL GetWindowRect(HWND window, TRect* rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL IsWindow(HWND window);
BOOL PostMessageA(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
UINT SetTimer(HWND window, UINT id, UINT elapse, void* timerProc);
BOOL KillTimer(HWND window, UINT id);
DWORD GetTickCount();
BOOL UpdateWindow(HWND window);
BOOL GetCursorPos(TPoint* point);
BOOL SetCursorPos(int x, int y);
BOOL InflateRect(TRect* rect, int dx, int dy);
BOOL PtInRect(const TRect* rect, TPoint point);
