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

class EInputFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most an input may hold: 1 GiB.
constexpr std::uint64_t MaxInputBytes = std::uint64_t{1} << 30;

std::string ReadInputFile(const std::string& path);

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
