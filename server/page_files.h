#pragma once
// The page's own files, built into the tool: the only files the server ever serves.

#include <cstddef>
#include <string_view>

struct PageFile {
  std::string_view Path;  // as requested: "/", "/live.js", ...
  std::string_view ContentType;
  std::string_view Bytes;
};

// The file served at a path, or nullptr.
const PageFile* FindPageFile(std::string_view path);
