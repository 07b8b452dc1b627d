#include "platform/classes/packed_bytes.h"

void TPackedBytes::Release() noexcept {
  if (OnHeap()) delete[] Block();
  std::memset(FRaw, 0, sizeof FRaw);
}

void TPackedBytes::Assign(std::string_view bytes) {
  TPackedBytes made;
  if (bytes.size() < kTag + 1) {
    if (!bytes.empty()) std::memcpy(made.FRaw, bytes.data(), bytes.size());
    made.FRaw[kTag] = static_cast<unsigned char>(bytes.size());
  } else {
    const std::size_t count = bytes.size();
    char* block = new char[sizeof count + count];
    std::memcpy(block, &count, sizeof count);
    std::memcpy(block + sizeof count, bytes.data(), count);
    std::memcpy(made.FRaw, &block, sizeof block);
    made.FRaw[kTag] = kOnHeap;
  }
  Swap(made);
}
