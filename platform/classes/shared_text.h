#pragma once
// A text kept once for all its holders: what a great many objects hold alike (a font's name) costs
// each of them a pointer. Two shared texts are equal exactly when their bytes are; the text goes
// when its last holder lets go of it. Holders may live in any thread.

#include <string>
#include <string_view>

class TSharedText {
 public:
  TSharedText() noexcept = default;  // the empty text
  explicit TSharedText(std::string_view text);
  TSharedText(const TSharedText& other) noexcept;
  TSharedText(TSharedText&& other) noexcept : FEntry(other.FEntry) { other.FEntry = nullptr; }
  TSharedText& operator=(const TSharedText& other) noexcept;
  TSharedText& operator=(TSharedText&& other) noexcept;
  ~TSharedText();

  const std::string& Text() const;
  // The same bytes are always the same entry.
  bool operator==(const TSharedText& other) const { return FEntry == other.FEntry; }

  // What the holders of one text share; the pool of texts keeps them.
  struct Entry;

 private:
  void Release() noexcept;
  Entry* FEntry = nullptr;  // nullptr for the empty text
};
