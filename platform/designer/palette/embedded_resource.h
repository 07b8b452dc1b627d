#pragma once
// A file built into the program, under the name it is registered with as a resource.

#include <cstddef>

struct EmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
