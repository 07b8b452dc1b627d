#include "server/page_files.h"

#include <array>

extern const unsigned char trovix_page_index_html[];
extern const std::size_t trovix_page_index_html_size;
extern const unsigned char trovix_page_live_js[];
extern const std::size_t trovix_page_live_js_size;
extern const unsigned char trovix_page_design_js[];
extern const std::size_t trovix_page_design_js_size;
extern const unsigned char trovix_page_live_css[];
extern const std::size_t trovix_page_live_css_size;

namespace {
std::string_view View(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}
}  // namespace

const PageFile* FindPageFile(std::string_view path) {
  static const std::array<PageFile, 4> files{{
      {"/", "text/html; charset=utf-8", View(trovix_page_index_html, trovix_page_index_html_size)},
      {"/live.js", "text/javascript; charset=utf-8", View(trovix_page_live_js, trovix_page_live_js_size)},
      {"/design.js", "text/javascript; charset=utf-8", View(trovix_page_design_js, trovix_page_design_js_size)},
      {"/live.css", "text/css; charset=utf-8", View(trovix_page_live_css, trovix_page_live_css_size)},
  }};
  for (const PageFile& file : files)
    if (file.Path == path) return &file;
  return nullptr;
}
