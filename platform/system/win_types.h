#pragma once
// The basic types and constants of the simulated window system, under the names that code
// written for the real one expects.

#include <cstdint>
#include <limits>

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = std::uint32_t;     // 0 is no window; values are never reused
using HBITMAP = std::uint32_t;  // 0 is no bitmap; values are never reused
using HGDIOBJ = std::uint32_t;
using HINSTANCE = std::uint32_t;  // a loaded module's handle; 0 is none
using TColor = std::int32_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Geometry sums are worked out in 64 bits and saturate to the 32-bit range, so that extreme sizes
// and positions come out as ordinary integers instead of wrapping. (Tick counts keep their 32-bit
// wrap: they are not geometry.)
constexpr int SaturateInt(std::int64_t v) {
  return v < std::numeric_limits<int>::min()   ? std::numeric_limits<int>::min()
         : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(v);
}
constexpr int AddInt(int a, int b) { return SaturateInt(std::int64_t{a} + b); }
constexpr int SubInt(int a, int b) { return SaturateInt(std::int64_t{a} - b); }

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return SubInt(Right, Left); }
  int Height() const { return SubInt(Bottom, Top); }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) {
  return TRect{left, top, AddInt(left, width), AddInt(top, height)};
}

// A window message as handlers see it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;  // sent by SetWindowPos once the window has moved
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // sent to the window that loses the mouse capture
constexpr UINT WM_USER = 0x0400;

// Mouse-message key state in WParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

inline LPARAM MakeMouseLParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                             static_cast<std::uint16_t>(x));
}
inline int MouseX(LPARAM l) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(l) & 0xFFFF); }
inline int MouseY(LPARAM l) { return static_cast<std::int16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFF); }
inline bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }
inline bool IsMouseButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
         msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}
inline bool IsMouseButtonUp(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP; }

// Virtual keys.
constexpr WPARAM VK_DELETE = 46;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// SetWindowPos flags and z-order places.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;

// Window styles.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// DrawEdge edges and sides.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_ADJUST = 0x2000;

// Colours: 0x00BBGGRR, or a system colour 0x80000000 | index.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor SystemColorBit = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = SystemColorBit | 0;
constexpr TColor clBackground = SystemColorBit | 1;
constexpr TColor clActiveCaption = SystemColorBit | 2;
constexpr TColor clInactiveCaption = SystemColorBit | 3;
constexpr TColor clMenu = SystemColorBit | 4;
constexpr TColor clWindow = SystemColorBit | 5;
constexpr TColor clWindowFrame = SystemColorBit | 6;
constexpr TColor clMenuText = SystemColorBit | 7;
constexpr TColor clWindowText = SystemColorBit | 8;
constexpr TColor clCaptionText = SystemColorBit | 9;
constexpr TColor clActiveBorder = SystemColorBit | 10;
constexpr TColor clInactiveBorder = SystemColorBit | 11;
constexpr TColor clAppWorkSpace = SystemColorBit | 12;
constexpr TColor clHighlight = SystemColorBit | 13;
constexpr TColor clHighlightText = SystemColorBit | 14;
constexpr TColor clBtnFace = SystemColorBit | 15;
constexpr TColor clBtnShadow = SystemColorBit | 16;
constexpr TColor clGrayText = SystemColorBit | 17;
constexpr TColor clBtnText = SystemColorBit | 18;
constexpr TColor clInactiveCaptionText = SystemColorBit | 19;
constexpr TColor clBtnHighlight = SystemColorBit | 20;
constexpr TColor cl3DDkShadow = SystemColorBit | 21;
constexpr TColor cl3DLight = SystemColorBit | 22;
constexpr TColor clInfoText = SystemColorBit | 23;
constexpr TColor clInfoBk = SystemColorBit | 24;

// The RGB value (0x00RRGGBB, for drawing) of a colour; system colours are resolved.
std::uint32_t ColorToRGB(TColor color);
