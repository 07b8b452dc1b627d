#include <gtest/gtest.h>

#include <vector>

#include "server/frame_channel.h"

namespace {

// A picture of 8 by 4 pixels, all of one colour, with some pixels set.
struct Picture {
  int Width = 8, Height = 4;
  std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(32, 0xFF000000);
  Picture& Set(int x, int y, std::uint32_t colour) {
    Pixels[static_cast<std::size_t>(y * Width + x)] = colour;
    return *this;
  }
  void PublishTo(FrameChannel& channel) const {
    channel.Publish(reinterpret_cast<const std::uint8_t*>(Pixels.data()), Width, Height, Width * 4);
  }
};

TEST(FrameChannel, AReaderGetsWhatChangedSinceItLastLookedWithTheLatestPixels) {
  struct Case {
    const char* Name;
    std::vector<std::pair<TPoint, std::uint32_t>> Changes;  // one repaint each, in order
    TRect Expected;                                         // empty: nothing new
  } cases[] = {
      {"no change", {}, {}},
      {"one pixel", {{{3, 1}, 0xFF00FF00}}, Rect(3, 1, 4, 2)},
      {"two repaints coalesce", {{{1, 0}, 0xFF0000FF}, {{6, 3}, 0xFF0000FF}}, Rect(1, 0, 7, 4)},
      {"a repaint back to what was seen", {{{2, 2}, 0xFFFFFFFF}, {{2, 2}, 0xFF000000}}, Rect(2, 2, 3, 3)},
  };
  for (const Case& c : cases) {
    FrameChannel channel;
    Picture picture;
    picture.PublishTo(channel);
    FrameChannel::Cursor cursor;
    FrameChannel::Update first = channel.Wait(cursor, 0);
    ASSERT_TRUE(first.HasFrame) << c.Name;
    EXPECT_EQ(first.Frame.Place, Rect(0, 0, 8, 4)) << c.Name << ": a new reader gets the whole picture";
    for (auto [at, colour] : c.Changes) picture.Set(at.X, at.Y, colour).PublishTo(channel);
    FrameChannel::Update update = channel.Wait(cursor, 0);
    EXPECT_EQ(update.HasFrame, c.Expected.Width() > 0) << c.Name;
    if (!update.HasFrame) continue;
    EXPECT_EQ(update.Frame.Place, c.Expected) << c.Name;
    const TRect& r = update.Frame.Place;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        EXPECT_EQ(update.Frame.Pixels[static_cast<std::size_t>((y - r.Top) * r.Width() + x - r.Left)],
                  picture.Pixels[static_cast<std::size_t>(y * 8 + x)])
            << c.Name << " at " << x << "," << y;
  }
}

TEST(FrameChannel, ANewSizeOrAReaderFarBehindGetsTheWholePicture) {
  FrameChannel channel;
  Picture picture;
  picture.PublishTo(channel);
  FrameChannel::Cursor behind;
  channel.Wait(behind, 0);
  for (int i = 0; i < 300; ++i)
    picture.Set(i % 8, 0, 0xFF000000 + static_cast<std::uint32_t>(i) + 1).PublishTo(channel);
  EXPECT_EQ(channel.Wait(behind, 0).Frame.Place, Rect(0, 0, 8, 4));
  Picture wider;
  wider.Width = 9;
  wider.Pixels.resize(36, 0xFF000000);
  wider.PublishTo(channel);
  FrameChannel::Update update = channel.Wait(behind, 0);
  EXPECT_EQ(update.Frame.Width, 9);
  EXPECT_EQ(update.Frame.Place, Rect(0, 0, 9, 4));
}

TEST(FrameChannel, TheModalElementAndTheStatusReachEveryReaderOnceAndClosingWakesThem) {
  FrameChannel channel;
  FrameChannel::Cursor a, b;
  channel.SetModal(R"({"kind":"menu"})");
  channel.SetStatus(R"({"unsaved":false})");
  channel.SetStatus(R"({"unsaved":false})");
  for (FrameChannel::Cursor* cursor : {&a, &b}) {
    FrameChannel::Update update = channel.Wait(*cursor, 0);
    EXPECT_TRUE(update.HasModal);
    EXPECT_EQ(update.Modal, R"({"kind":"menu"})");
    EXPECT_TRUE(update.HasStatus);
    EXPECT_FALSE(update.HasFrame);
    FrameChannel::Update again = channel.Wait(*cursor, 0);
    EXPECT_FALSE(again.HasModal || again.HasStatus) << "an unchanged status is not sent twice";
  }
  channel.Close();
  EXPECT_TRUE(channel.Wait(a, 10000).Closed);
}

TEST(FrameChannel, EveryReaderGetsEveryTranscriptLineOnceAndANewOneTheLatest) {
  FrameChannel channel;
  FrameChannel::Cursor early;
  channel.AddTranscript("one");
  channel.AddTranscript("two");
  EXPECT_EQ(channel.Wait(early, 0).Transcript, (std::vector<std::string>{"one", "two"}));
  channel.AddTranscript("three");
  EXPECT_EQ(channel.Wait(early, 0).Transcript, (std::vector<std::string>{"three"}));
  EXPECT_TRUE(channel.Wait(early, 0).Transcript.empty());
  for (std::size_t i = 0; i < FrameChannel::TranscriptKept; ++i) channel.AddTranscript(std::to_string(i));
  FrameChannel::Cursor late;
  std::vector<std::string> kept = channel.Wait(late, 0).Transcript;
  ASSERT_EQ(kept.size(), FrameChannel::TranscriptKept);
  EXPECT_EQ(kept.front(), "0");
  EXPECT_EQ(channel.Wait(early, 0).Transcript.size(), FrameChannel::TranscriptKept)
      << "what was dropped is not repeated";
}

}  // namespace
