#pragma once
// Every file the platform and its tools read whole goes through ReadInputFile: a regular file, a
// pipe or standard input, of at most MaxInputBytes. Anything else (a directory, a device such as
// /dev/zero, a socket) is refused before a byte is read, so that no input can run without end.
//
// Failures throw EInputFile, whose message names the file and the reason
// ("cannot read scripts: Is a directory").

#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class EInputFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most an input may hold: 1 GiB.
constexpr std::uint64_t MaxInputBytes = std::uint64_t{1} << 30;

std::string ReadInputFile(const std::string& path);

// The bytes of an input for one reading from its start to its end, refused as ReadInputFile
// refuses: a regular file is mapped instead of copied, and what the reading has gone through may be
// let go (Release), so that a long reading of a large file holds the part it stands in rather than
// the whole. A pipe or standard input is read whole. A mapped file cut short while it is read does
// not stop the process: what lies beyond its new end reads as zeros, and Check then throws.
class InputBytes {
 public:
  explicit InputBytes(const std::string& path);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  std::string_view View() const { return FView; }
  // Lets go of the pages of a mapped file that lie wholly before offset, less a margin for what
  // looks back a little; a page let go is read from the file again when it is asked for. The
  // offsets told go up as a reading goes on; a lower one starts another reading.
  void Release(std::size_t offset);
  // Throws EInputFile when the mapped file was cut short, or changed its size, since it was opened.
  void Check() const;

  // What Release keeps before the offset it is given.
  static constexpr std::size_t ReleaseMargin = std::size_t{1} << 20;

 private:
  std::string FPath;
  std::string FBytes;  // a pipe's or standard input's, read whole
  std::string_view FView;
  int FDescriptor = -1;
  int FSlot = -1;             // the mapping's place among those a bus error is looked up in
  std::size_t FReleased = 0;  // the mapping's pages before it are let go
};

// An input read piece by piece (a script, line by line): the same files as ReadInputFile are
// taken, refused alike before a byte is read, with no limit on the whole, since no more than a
// piece is held at a time. A read that fails throws EInputFile from the stream's buffer, so that a
// reader taking characters from Stream().rdbuf() hears of it.
class InputStream {
 public:
  explicit InputStream(const std::string& path);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  std::istream& Stream() { return FStream; }

 private:
  class Buffer;
  std::unique_ptr<Buffer> FBuffer;
  std::istream FStream;
};
