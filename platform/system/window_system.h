#pragma once
// The simulated window system: windows with class names, parents, z-order and rectangles; the
// thread's message queue; timers; the clock; the cursor. One object holds it all; the Win32-named
// free functions in win_api.h are a thin facade over the current one.

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/win_types.h"

// What a window dispatches its messages to (a windowed control, or nothing for bare windows).
class WindowTarget {
 public:
  virtual ~WindowTarget() = default;
  virtual LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  // A mouse message of the user's input at a point of the window's client area. A window with
  // parts of its own that have no window (graphic controls) hands it on to the part there.
  virtual LRESULT HandleMouseInput(HWND window, UINT msg, WPARAM keys, LPARAM at) {
    return HandleMessage(window, msg, keys, at);
  }
};

struct QueuedMessage {
  HWND Window = 0;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

class WindowSystem {
 public:
  WindowSystem();
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // The window system that the free functions use: the current platform context's.
  static WindowSystem& Current();

  // Windows. A child's bounds are relative to its parent's client area; a top-level window's
  // are in screen coordinates. The client area is the window less its insets (a frame).
  HWND CreateWindowHandle(const std::string& className, HWND parent, const TRect& bounds, WindowTarget* target,
                          DWORD style = 0);
  void DestroyWindowHandle(HWND window);  // children first; WM_DESTROY goes to each target
  bool IsWindow(HWND window) const;
  void SetTarget(HWND window, WindowTarget* target);
  WindowTarget* Target(HWND window) const;
  void SetClientInsets(HWND window, const TRect& insets);
  void SetBounds(HWND window, const TRect& bounds);
  TRect BoundsOf(HWND window) const;               // in the parent's client coordinates
  void SetParentWindow(HWND window, HWND parent);  // the window goes to the front of its new parent
  HWND ParentOf(HWND window) const;
  std::string ClassNameOf(HWND window) const;
  DWORD StyleOf(HWND window) const;
  void SetStyle(HWND window, DWORD style);
  // Children from back to front.
  const std::vector<HWND>& ChildrenOf(HWND window) const;
  // The window's place in its parent's ChildrenOf (0 at the back); -1 for no window. Constant
  // time while the siblings stay put, and a binary search by rank after they moved.
  std::ptrdiff_t ChildIndexOf(HWND window) const;
  // What befell a window's children, counted, so that a walk over them can tell whether what it
  // found last time still holds. Gone: a child was destroyed or went to another parent. Sized: a
  // child's size or client insets changed, or a child went. Placed: as Sized, or a child moved, or
  // came anywhere but in front of the others, or passed a sibling of its own class in the z-order.
  // A new child in front of the others counts in none of them: it is seen in ChildrenOf.
  struct ChildStamps {
    std::uint64_t Gone = 0;
    std::uint64_t Sized = 0;
    std::uint64_t Placed = 0;
    bool operator==(const ChildStamps&) const = default;
  };
  ChildStamps ChildStampsOf(HWND window) const;
  // The same for the children of one class: Placed counts what befell them as above, Came the
  // children of the class that came at all, in front of the others too. A walk over the windows
  // of one class need not look again when only windows of other classes moved or passed each other.
  struct ClassStamps {
    std::uint64_t Placed = 0;
    std::uint64_t Came = 0;
    bool operator==(const ClassStamps&) const = default;
  };
  ClassStamps ClassStampsOf(HWND window, const std::string& className) const;
  void BringToFront(HWND window);
  void SendToBack(HWND window);
  // Places window directly in front of (z-order) the given sibling.
  void PlaceInFrontOf(HWND window, HWND sibling);
  TRect ScreenRect(HWND window) const;
  TRect ClientRect(HWND window) const;
  TPoint ClientOrigin(HWND window) const;                   // screen position of the client area's top-left
  std::size_t WindowCount() const { return FWindowCount; }  // the desktop included

  // Messages. A posted message waits in the queue; a sent one is handled before Send returns.
  // Messages to a window that no longer exists are dropped. An exception that escapes a handler
  // goes to the exception handler and does not travel on.
  bool Post(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Send(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  // Takes the next message: a posted one, else a timer message of a due timer. False if none.
  bool GetNext(QueuedMessage& message);
  void Dispatch(const QueuedMessage& message);
  // The message pump. ProcessMessages runs until idle: it handles every waiting message, due
  // timers included, with the clock standing still. Wait runs until a time: the clock sleeps to
  // each due timer in turn, up to ms after the wait began, and the messages are handled at every
  // step. Time that handlers spend themselves (the frame time of every repaint) counts towards
  // ms, so a wait never ends later than the first pass that reaches ms. The span is counted in
  // 64 bits, so neither the tick count's wrap nor a wait of 0xFFFFFFFF ms overflows it.
  void ProcessMessages();
  void Wait(std::uint32_t ms);
  const std::deque<QueuedMessage>& Queue() const { return FQueue; }
  void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);
  bool HasExceptionHandler() const { return static_cast<bool>(FExceptionHandler); }
  void HandleException(std::exception_ptr error);

  // Timers: restarting an identifier of a window replaces it. WM_TIMER is made only when no
  // posted message waits, at most one pending per timer; timers due together fire in the order
  // they were set; periods missed while the thread was busy are not caught up.
  UINT SetTimer(HWND window, UINT id, UINT elapse);
  BOOL KillTimer(HWND window, UINT id);
  // The earliest due time of any timer, if there is one.
  bool NextTimerDue(std::uint32_t& due) const;
  bool HasTimer(HWND window, UINT id) const;

  // Time.
  Clock& GetClock() { return *FClock; }
  void SetClock(std::unique_ptr<Clock> clock);
  std::uint32_t TickCount() const { return FClock->Now(); }
  void SetFrameTime(std::uint32_t ms) { FFrameTime = ms < 1 ? 1 : ms; }
  std::uint32_t FrameTime() const { return FFrameTime; }
  // Repaints the window at once (through the paint hook) and lets the frame time pass.
  void UpdateWindow(HWND window);
  // Called by UpdateWindow with the window to repaint; the renderer installs it.
  void SetPaintHook(std::function<void(HWND)> hook) { FPaintHook = std::move(hook); }
  std::uint64_t UpdateWindowCount() const { return FUpdateCount; }

  // The cursor, in screen coordinates.
  TPoint CursorPos() const { return FCursor; }
  void SetCursorPos(TPoint p) { FCursor = p; }

  // The user's mouse. The window under a screen point is the frontmost visible window there, and
  // within it the frontmost visible child whose parent's client area holds the point, and so on
  // down; 0 for none.
  HWND WindowFromPoint(TPoint screen) const;
  // While a window has the capture, the mouse's messages go to it wherever the mouse is. Taking
  // the capture from another window, or releasing it, sends that window WM_CAPTURECHANGED.
  void SetCapture(HWND window);
  void ReleaseCapture();
  HWND GetCapture() const { return FCapture; }
  // A mouse message of the user at a screen point: the cursor goes there, and the window that has
  // the capture, else the window under the point, handles the message at once (HandleMouseInput)
  // in its client coordinates. False when no window took it.
  bool MouseInput(UINT msg, WPARAM keys, TPoint screen);

 private:
  struct Window;
  // What a window with children keeps of them, and its client insets (a form's frame): most
  // windows have neither.
  struct Family {
    TRect Insets;
    // Back to front, so in the order of their Rank. A child that goes from anywhere but the front
    // leaves a 0 in its place until the list is next read by place, so that the children after it
    // keep theirs: the windows of a large form going one by one do not move all the others each
    // time. The front entry is never a 0.
    std::vector<HWND> Children;
    std::size_t Gaps = 0;
    void CloseGaps() {
      if (Gaps == 0) return;
      std::erase(Children, HWND{0});
      Gaps = 0;
    }
    ChildStamps Stamps;
    std::vector<ClassStamps> ByClass;  // by the children's ClassId
    ClassStamps& Of(const Window& child) {
      if (child.ClassId >= ByClass.size()) ByClass.resize(child.ClassId + 1);
      return ByClass[child.ClassId];
    }
    // Counts a change of one child's place on the stamps of all and of its class.
    void CountPlaced(const Window& child) {
      ++Stamps.Placed;
      ++Of(child).Placed;
    }
  };
  struct Window {
    HWND Handle = 0;
    HWND Parent = 0;
    std::uint32_t ClassId = 0;  // its class name's place in FClassNames; 0, "", for the desktop
    // Its own place in its parent's Children when the entry there is this window; else it is
    // found by its Rank, which grows from the back to the front of the siblings and stays the
    // same while the siblings before or after it come, go and move.
    mutable std::uint32_t Index = 0;
    std::uint64_t Rank = 0;
    TRect Bounds;
    DWORD Style = 0;
    std::uint32_t Timers = 0;  // how many of FTimers are its own
    WindowTarget* Target = nullptr;
    // Made with its first child or its first client insets: most windows (a designer's icons, a
    // collector's buttons, a form's controls) have neither, and a form may hold a great many.
    std::unique_ptr<Family> Kin;
    TRect ClientInsets() const { return Kin ? Kin->Insets : TRect{}; }
    Family& Kids() {
      if (!Kin) Kin = std::make_unique<Family>();
      return *Kin;
    }
  };
  // Timers by their window and identifier, each with its place among the timers by due time.
  using TimerKey = std::pair<HWND, UINT>;
  struct Timer {
    std::uint32_t Period = 0;
    std::uint32_t Due = 0;  // a tick count; compared across the wrap
    std::uint64_t Order = 0;
  };
  using TimerTable = std::map<TimerKey, Timer>;
  // A timer's place among those by due time: by the due tick count, then in the order they were
  // set, and so across the wrap the next one due is the first from the present less half the
  // ring, without a walk over them all.
  struct DueEntry {
    std::uint32_t Due = 0;
    std::uint64_t Order = 0;
    TimerTable::iterator Of;
    bool operator<(const DueEntry& other) const { return Due != other.Due ? Due < other.Due : Order < other.Order; }
  };
  // Takes the timer out of the due order, or puts it back in as it stands.
  void Unschedule(const Timer& timer);
  void Schedule(TimerTable::iterator timer);
  Window* Find(HWND window);
  const Window* Find(HWND window) const;
  // The place of a window being made; the end of one that goes.
  Window& Place(HWND handle);
  void Erase(HWND handle);
  void Unlink(Window& w);
  // Counts on the parent's stamps a child that goes, or one that passes siblings in the z-order.
  void ChildGone(const Window& w);
  // from and to are places in the parent's Children as they stand, gaps included.
  void ChildPassing(const Window& w, std::size_t from, std::size_t to);
  // The window's place in its parent's Children as they stand, gaps included; SIZE_MAX when it is
  // not there.
  std::size_t PlaceAmongKin(const Window& w, const Family& kin) const;
  // Puts the window into its parent's Children at that place (the end when past it); came when
  // it is new there, not moved in the z-order.
  void Link(Window& w, std::size_t at, bool came);
  // Ranks the children evenly from the back to the front.
  void Rerank(Family& kin);
  LRESULT Deliver(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

  // The windows by handle. Handles are given in rising order and never again, so a window's place
  // is its handle's distance from the first handle made here: blocks of places, made when a
  // handle first falls in them and let go once every window in them went (but the last block,
  // where the next handles fall). A Window stays where it is while it lives.
  static constexpr std::size_t kBlockWindows = 64;
  struct Block {
    std::array<Window, kBlockWindows> Places;  // a place's Handle is 0 while it holds no window
    std::size_t Windows = 0;
  };
  std::vector<std::unique_ptr<Block>> FBlocks;
  HWND FFirstHandle = 0;  // the handle of the first block's first place
  Window FDesktop;        // handle 0: the parent of every top-level window
  std::size_t FWindowCount = 1;
  // Each class name once, for all its windows, numbered in the order first made.
  std::unordered_map<std::string, std::uint32_t> FClassIds;
  std::vector<const std::string*> FClassNames;  // the keys of FClassIds, by number
  std::deque<QueuedMessage> FQueue;
  TimerTable FTimers;
  std::set<DueEntry> FDue;
  std::uint64_t FTimerOrder = 0;
  std::unique_ptr<Clock> FClock;
  std::uint32_t FFrameTime = 16;
  std::uint64_t FUpdateCount = 0;
  std::function<void(HWND)> FPaintHook;
  std::function<void(std::exception_ptr)> FExceptionHandler;
  TPoint FCursor;
  HWND FCapture = 0;
};
