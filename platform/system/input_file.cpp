#include "platform/system/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason) {
  throw EInputFile("cannot read " + name + ": " + reason);
}

[[noreturn]] void TooLarge(const std::string& name) { Refuse(name, "larger than 1 GiB, the most an input may hold"); }

// Standard input is read wherever it comes from, a terminal included, also when named by a path
// such as /dev/stdin.
bool IsStandardInput(const struct stat& st) {
  struct stat in;
  return ::fstat(0, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino;
}

// Opens a file that may be read as an input, or refuses it with its reason; st receives its kind.
int OpenInput(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) Refuse(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) Refuse(path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !IsStandardInput(st))
    Refuse(path, "neither a regular file, standard input nor a pipe");
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) Refuse(path, std::strerror(errno));
  return descriptor;
}

}  // namespace

std::string ReadInputFile(const std::string& path) {
  struct stat st;
  int descriptor = OpenInput(path, st);
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > MaxInputBytes) {
    ::close(descriptor);
    TooLarge(path);
  }
  // A regular file is read straight into the string at its size; what a pipe gives, or what a
  // file has grown by since, comes through a chunk.
  std::string bytes;
  std::size_t used = 0;
  if (S_ISREG(st.st_mode)) bytes.resize(static_cast<std::size_t>(st.st_size));
  char chunk[64 * 1024];
  int error = 0;
  for (;;) {
    const bool direct = used < bytes.size();
    ssize_t n =
        direct ? ::read(descriptor, bytes.data() + used, bytes.size() - used) : ::read(descriptor, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (used + static_cast<std::size_t>(n) > MaxInputBytes) {
      ::close(descriptor);
      TooLarge(path);
    }
    if (!direct) bytes.append(chunk, static_cast<std::size_t>(n));
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  ::close(descriptor);
  if (error) Refuse(path, std::strerror(error));
  return bytes;
}

class InputStream::Buffer : public std::streambuf {
 public:
  explicit Buffer(const std::string& path) : FPath(path) {
    struct stat st;
    FDescriptor = OpenInput(path, st);
  }
  ~Buffer() override { ::close(FDescriptor); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n = 0;
    do n = ::read(FDescriptor, FChunk, sizeof FChunk);
    while (n < 0 && errno == EINTR);
    if (n < 0) Refuse(FPath, std::strerror(errno));
    if (n == 0) return traits_type::eof();
    setg(FChunk, FChunk, FChunk + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string FPath;
  int FDescriptor = -1;
  char FChunk[64 * 1024];
};

InputStream::InputStream(const std::string& path) : FBuffer(std::make_unique<Buffer>(path)), FStream(FBuffer.get()) {}

InputStream::~InputStream() = default;
