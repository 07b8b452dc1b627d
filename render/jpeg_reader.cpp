/*
 * Decodes a JPEG held in memory into opaque 32-bit pixels, row by row from the top. DecodeJpeg
 * owns the pixels, size and message buffer, and ReadJpeg drives the library and fills them. The
 * library reports a fatal error through a callback, which keeps the text and jumps back into
 * ReadJpeg, so the caller sees a false return with a message.
 */
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "render/picture_data.h"

// jpeglib.h needs FILE and size_t declared before it, and defines words of its own (TRUE,
// FALSE), so it stays in this file.
#include <jpeglib.h>

namespace {

// Manager must stay the first field: the library hands back a pointer to it, which JpegFail casts
// to the whole struct.
struct JpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// The library requires that its error exit does not return, hence the jump; the text is formatted
// before it.
void JpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->Message);
  std::longjmp(e->Jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// The decoding proper, with nothing in its frame that a long jump could leave half-made: the
// pixels live in the caller's frame.
bool ReadJpeg(const std::uint8_t* data, unsigned long size, std::vector<std::uint32_t>* pixels, int* width, int* height,
              char* message) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.output_message = JpegQuiet;
  error.Message[0] = 0;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.Message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // Has to be set between header and start; the row buffer and the packing below count on three
  // samples a pixel.
  info.out_color_space = JCS_RGB;
  std::string sizeError;
  // Checked from the header alone, before the pixels are allocated.
  if (!CheckPictureSize(info.image_width, info.image_height, sizeError)) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", sizeError.c_str());
    return false;
  }
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  pixels->assign(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height), 0xFF000000u);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(*width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Taken before the read, which moves output_scanline on.
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    std::uint32_t* out = pixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(*width);
    for (int x = 0; x < *width; ++x)
      out[x] = 0xFF000000u | (std::uint32_t{row[3 * x]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = {};
  if (!ReadJpeg(bytes.data(), static_cast<unsigned long>(bytes.size()), &pixels, &width, &height, message)) {
    error = std::string("JPEG: ") + message;
    return false;
  }
  // The picture is written only on success, so a failed decode leaves it as it was.
  picture.Width = width;
  picture.Height = height;
  picture.Argb = std::move(pixels);
  return true;
}
