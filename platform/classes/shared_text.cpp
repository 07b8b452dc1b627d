#include "platform/classes/shared_text.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

struct TSharedText::Entry {
  std::string Text;
  std::atomic<std::size_t> Holders{0};
};

namespace {

// Every text held, by its bytes; the keys view the entries' own texts. Made once and never
// destroyed, so that holders destroyed at exit still find it.
struct Pool {
  std::mutex Lock;
  std::unordered_map<std::string_view, std::unique_ptr<TSharedText::Entry>> ByText;
};
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

TSharedText::TSharedText(std::string_view text) {
  if (text.empty()) return;
  Pool& pool = ThePool();
  std::lock_guard lock(pool.Lock);
  auto it = pool.ByText.find(text);
  if (it == pool.ByText.end()) {
    auto entry = std::make_unique<Entry>();
    entry->Text = text;
    const std::string_view key = entry->Text;
    it = pool.ByText.emplace(key, std::move(entry)).first;
  }
  // Under the lock, so that a last holder letting go meanwhile does not free it.
  it->second->Holders.fetch_add(1, std::memory_order_relaxed);
  FEntry = it->second.get();
}

TSharedText::TSharedText(const TSharedText& other) noexcept : FEntry(other.FEntry) {
  // A holder copies, so the entry is alive and stays so.
  if (FEntry) FEntry->Holders.fetch_add(1, std::memory_order_relaxed);
}

TSharedText& TSharedText::operator=(const TSharedText& other) noexcept {
  if (FEntry == other.FEntry) return *this;
  if (other.FEntry) other.FEntry->Holders.fetch_add(1, std::memory_order_relaxed);
  Release();
  FEntry = other.FEntry;
  return *this;
}

TSharedText& TSharedText::operator=(TSharedText&& other) noexcept {
  if (this == &other) return *this;
  Release();
  FEntry = other.FEntry;
  other.FEntry = nullptr;
  return *this;
}

TSharedText::~TSharedText() { Release(); }

const std::string& TSharedText::Text() const {
  static const std::string empty;
  return FEntry ? FEntry->Text : empty;
}

void TSharedText::Release() noexcept {
  if (!FEntry) return;
  Entry* entry = std::exchange(FEntry, nullptr);
  std::size_t holders = entry->Holders.load(std::memory_order_relaxed);
  while (holders > 1)
    if (entry->Holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel)) return;
  // Perhaps the last holder: that is settled under the lock, where nobody can find the entry anew.
  Pool& pool = ThePool();
  std::lock_guard lock(pool.Lock);
  if (entry->Holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  auto it = pool.ByText.find(std::string_view(entry->Text));
  if (it != pool.ByText.end()) pool.ByText.erase(it);
}
