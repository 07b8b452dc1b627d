#pragma once
// What the designer thread shows the page, handed to the server's threads: the latest picture of
// the form with the places that changed, the page's modal element (a popup menu or a dialog) and
// the form's status. The designer thread publishes; any number of readers wait for what is new to
// them. Readers that fall behind are given the latest picture of everything that changed since
// they last looked (repaints coalesce, latest first); nothing else is ever skipped.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

// A part of the picture: its place and its pixels (0xAARRGGBB, rows top to bottom).
struct FramePatch {
  std::uint64_t Sequence = 0;  // of the latest repaint it holds
  int Width = 0, Height = 0;   // of the whole picture
  TRect Place;
  std::vector<std::uint32_t> Pixels;
};

class FrameChannel {
 public:
  // Designer thread. A picture of width by height pixels, stride bytes a row. Nothing is
  // published when no pixel changed; a change of size counts as a change everywhere.
  void Publish(const std::uint8_t* pixels, int width, int height, int stride);
  // The modal element as JSON text; empty for none.
  void SetModal(const std::string& json);
  void SetStatus(const std::string& json);
  // A line of the session's transcript (JSON text). Every reader gets every line, a new one the
  // latest TranscriptKept lines first.
  void AddTranscript(std::string line);
  static constexpr std::size_t TranscriptKept = 5000;
  // Wakes every reader for good.
  void Close();

  // What a reader has seen.
  struct Cursor {
    std::uint64_t Frame = 0;
    std::uint64_t Modal = 0;
    std::uint64_t Status = 0;
    std::uint64_t Transcript = 0;  // lines read
  };
  struct Update {
    bool HasFrame = false;
    FramePatch Frame;
    bool HasModal = false;
    std::string Modal;
    bool HasStatus = false;
    std::string Status;
    std::vector<std::string> Transcript;
    bool Closed = false;
  };
  // Waits up to timeoutMs for anything newer than the cursor, moves the cursor past it and
  // returns it (nothing new: an update with no parts).
  Update Wait(Cursor& cursor, int timeoutMs);
  // The whole latest picture (empty before the first one).
  FramePatch Picture() const;
  std::uint64_t FrameSequence() const;
  // Whether a menu or dialog is on the page.
  bool ModalOpen() const;

 private:
  TRect ChangedSince(std::uint64_t sequence) const;  // under the lock
  FramePatch Crop(const TRect& place) const;         // under the lock

  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  int FWidth = 0, FHeight = 0;
  std::vector<std::uint32_t> FPixels;
  std::uint64_t FFrame = 0;
  // The places of the latest repaints, oldest first: FDamage[i] is of repaint FFirstDamage + i.
  std::deque<TRect> FDamage;
  std::uint64_t FFirstDamage = 1;
  std::string FModal, FStatus;
  std::uint64_t FModalVersion = 0, FStatusVersion = 0;
  // The latest transcript lines: FTranscript[i] is line FFirstTranscript + i, counting from 0.
  std::deque<std::string> FTranscript;
  std::uint64_t FFirstTranscript = 0;
  bool FClosed = false;
};
