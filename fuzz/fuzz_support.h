#pragma once
// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps
// the input), and the input as the byte views the readers take.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

// A broken promise is a finding: print why and abort, so that libFuzzer saves the input.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// An exception that a reader must not let out is a finding too.
[[noreturn]] inline void FuzzUnexpected(const char* where, const char* what) {
  std::fprintf(stderr, "unexpected exception from %s: %s\n", where, what);
  std::abort();
}

inline std::string_view FuzzBytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
