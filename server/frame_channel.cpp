#include "server/frame_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
// Enough repaints for a slide seen by a reader that is a little behind; further back a reader
// gets the whole picture.
constexpr std::size_t DamageKept = 256;

TRect Union(const TRect& a, const TRect& b) {
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  if (b.Width() <= 0 || b.Height() <= 0) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}
}  // namespace

void FrameChannel::Publish(const std::uint8_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0) return;
  std::lock_guard lock(FMutex);
  TRect changed;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  if (width != FWidth || height != FHeight) {
    FWidth = width;
    FHeight = height;
    FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    FDamage.clear();
    FFirstDamage = FFrame + 1;
    changed = Rect(0, 0, width, height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)], pixels + y * stride,
                  rowBytes);
  } else {
    // The rows that differ, and within them the columns that do.
    int top = -1, bottom = -1, left = width, right = 0;
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = &FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
      const std::uint8_t* source = pixels + y * stride;
      if (std::memcmp(row, source, rowBytes) == 0) continue;
      const auto* in = reinterpret_cast<const std::uint32_t*>(source);
      int first = 0, last = width - 1;
      while (row[first] == in[first]) ++first;
      while (row[last] == in[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last + 1);
      if (top < 0) top = y;
      bottom = y + 1;
      std::memcpy(row, source, rowBytes);
    }
    if (top < 0) return;
    changed = Rect(left, top, right, bottom);
  }
  ++FFrame;
  FDamage.push_back(changed);
  if (FDamage.size() > DamageKept) {
    FDamage.pop_front();
    ++FFirstDamage;
  }
  FChanged.notify_all();
}

void FrameChannel::SetModal(const std::string& json) {
  std::lock_guard lock(FMutex);
  FModal = json;
  ++FModalVersion;
  FChanged.notify_all();
}

void FrameChannel::SetStatus(const std::string& json) {
  std::lock_guard lock(FMutex);
  if (json == FStatus && FStatusVersion > 0) return;
  FStatus = json;
  ++FStatusVersion;
  FChanged.notify_all();
}

void FrameChannel::AddTranscript(std::string line) {
  std::lock_guard lock(FMutex);
  FTranscript.push_back(std::move(line));
  if (FTranscript.size() > TranscriptKept) {
    FTranscript.pop_front();
    ++FFirstTranscript;
  }
  FChanged.notify_all();
}

void FrameChannel::Close() {
  std::lock_guard lock(FMutex);
  FClosed = true;
  FChanged.notify_all();
}

TRect FrameChannel::ChangedSince(std::uint64_t sequence) const {
  if (sequence + 1 < FFirstDamage) return Rect(0, 0, FWidth, FHeight);
  TRect place;
  for (std::uint64_t s = sequence + 1; s <= FFrame; ++s) place = Union(place, FDamage[s - FFirstDamage]);
  return place;
}

FramePatch FrameChannel::Crop(const TRect& place) const {
  FramePatch patch;
  patch.Sequence = FFrame;
  patch.Width = FWidth;
  patch.Height = FHeight;
  patch.Place = place;
  const auto w = static_cast<std::size_t>(place.Width());
  patch.Pixels.resize(w * static_cast<std::size_t>(place.Height()));
  for (int y = place.Top; y < place.Bottom; ++y)
    std::memcpy(
        &patch.Pixels[static_cast<std::size_t>(y - place.Top) * w],
        &FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(place.Left)],
        w * 4);
  return patch;
}

FrameChannel::Update FrameChannel::Wait(Cursor& cursor, int timeoutMs) {
  std::unique_lock lock(FMutex);
  auto pending = [&] {
    return FClosed || cursor.Frame < FFrame || cursor.Modal < FModalVersion || cursor.Status < FStatusVersion ||
           cursor.Transcript < FFirstTranscript + FTranscript.size();
  };
  FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), pending);
  Update update;
  update.Closed = FClosed;
  if (cursor.Frame < FFrame) {
    update.HasFrame = true;
    update.Frame = Crop(ChangedSince(cursor.Frame));
    cursor.Frame = FFrame;
  }
  if (cursor.Modal < FModalVersion) {
    update.HasModal = true;
    update.Modal = FModal;
    cursor.Modal = FModalVersion;
  }
  if (cursor.Status < FStatusVersion) {
    update.HasStatus = true;
    update.Status = FStatus;
    cursor.Status = FStatusVersion;
  }
  const std::uint64_t end = FFirstTranscript + FTranscript.size();
  for (std::uint64_t line = std::max(cursor.Transcript, FFirstTranscript); line < end; ++line)
    update.Transcript.push_back(FTranscript[line - FFirstTranscript]);
  cursor.Transcript = end;
  return update;
}

FramePatch FrameChannel::Picture() const {
  std::lock_guard lock(FMutex);
  return Crop(Rect(0, 0, FWidth, FHeight));
}

std::uint64_t FrameChannel::FrameSequence() const {
  std::lock_guard lock(FMutex);
  return FFrame;
}

bool FrameChannel::ModalOpen() const {
  std::lock_guard lock(FMutex);
  return !FModal.empty();
}
