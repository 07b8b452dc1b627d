#include "platform/system/win_api.h"

#include <algorithm>
#include <cstring>

namespace {
WindowSystem& WS() { return WindowSystem::Current(); }
}  // namespace

HWND GetWindow(HWND window, UINT relation) {
  WindowSystem& ws = WS();
  if (!ws.IsWindow(window)) return 0;
  if (relation == GW_CHILD) {
    const auto& children = ws.ChildrenOf(window);
    return children.empty() ? 0 : children.back();
  }
  // Children are kept back to front; the real system's "first" is the front one.
  const auto& siblings = ws.ChildrenOf(ws.ParentOf(window));
  // The window's own place is known, so a walk over the siblings costs one step a window.
  const std::ptrdiff_t index = ws.ChildIndexOf(window);
  if (index < 0 || static_cast<std::size_t>(index) >= siblings.size()) return 0;
  auto it = siblings.begin() + index;
  if (*it != window) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.back();
    case GW_HWNDLAST: return siblings.front();
    case GW_HWNDNEXT: return it == siblings.begin() ? 0 : *(it - 1);
    case GW_HWNDPREV: return it + 1 == siblings.end() ? 0 : *(it + 1);
    default: return 0;
  }
}

int GetClassNameA(HWND window, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0 || !WS().IsWindow(window)) return 0;
  std::string name = WS().ClassNameOf(window);
  int n = std::min<int>(static_cast<int>(name.size()), bufferSize - 1);
  std::memcpy(buffer, name.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

BOOL GetClientRect(HWND window, TRect* rect) {
  if (!rect || !WS().IsWindow(window)) return FALSE;
  *rect = WS().ClientRect(window);
  return TRUE;
}

BOOL GetWindowRect(HWND window, TRect* rect) {
  if (!rect || !WS().IsWindow(window)) return FALSE;
  *rect = WS().ScreenRect(window);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowSystem& ws = WS();
  if (!ws.IsWindow(window)) return FALSE;
  TRect b = ws.BoundsOf(window);
  if (!(flags & SWP_NOMOVE)) b = Bounds(x, y, b.Width(), b.Height());
  if (!(flags & SWP_NOSIZE)) b = Bounds(b.Left, b.Top, cx, cy);
  ws.SetBounds(window, b);
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOP) ws.BringToFront(window);
    else if (insertAfter == HWND_BOTTOM) ws.SendToBack(window);
    else {
      // The window goes directly behind insertAfter.
      ws.SendToBack(window);
      const auto& siblings = ws.ChildrenOf(ws.ParentOf(window));
      auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
      if (it != siblings.begin() && it != siblings.end()) ws.PlaceInFrontOf(window, *(it - 1));
    }
  }
  // The window's owner learns where the window is now (a control keeps its bounds in line).
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) != (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER))
    ws.Send(window, WM_WINDOWPOSCHANGED, 0, 0);
  return TRUE;
}

BOOL IsWindow(HWND window) { return WS().IsWindow(window) ? TRUE : FALSE; }

BOOL PostMessageA(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  return WS().Post(window, msg, wparam, lparam) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  return WS().Send(window, msg, wparam, lparam);
}

UINT SetTimer(HWND window, UINT id, UINT elapse, void*) { return WS().SetTimer(window, id, elapse); }

BOOL KillTimer(HWND window, UINT id) { return WS().KillTimer(window, id); }

DWORD GetTickCount() { return WS().TickCount(); }

BOOL UpdateWindow(HWND window) {
  WS().UpdateWindow(window);
  return WS().IsWindow(window) ? TRUE : FALSE;
}

BOOL GetCursorPos(TPoint* point) {
  if (!point) return FALSE;
  *point = WS().CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  WS().SetCursorPos({x, y});
  return TRUE;
}

BOOL InflateRect(TRect* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->Left = SubInt(rect->Left, dx);
  rect->Top = SubInt(rect->Top, dy);
  rect->Right = AddInt(rect->Right, dx);
  rect->Bottom = AddInt(rect->Bottom, dy);
  return TRUE;
}

BOOL PtInRect(const TRect* rect, TPoint p) {
  if (!rect) return FALSE;
  return p.X >= rect->Left && p.X < rect->Right && p.Y >= rect->Top && p.Y < rect->Bottom ? TRUE : FALSE;
}
