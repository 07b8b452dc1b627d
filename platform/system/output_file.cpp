#include "platform/system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <streambuf>
#include <vector>

namespace {

// Follows symbolic links from path to the file they lead to, which need not exist yet (a link to
// a file still to be made). Gives up, with the system's reason in error, on a link that cannot be
// read and after as many links as the system itself follows (a loop): the rename into place would
// otherwise replace the link itself.
std::optional<std::string> FollowLinks(const std::string& path, int& error) {
  namespace fs = std::filesystem;
  fs::path target = path;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target.string();
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return std::nullopt;
    }
    fs::path next(std::string(link.data(), static_cast<std::size_t>(n)));
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  error = ELOOP;
  return std::nullopt;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

// A stream buffer over a descriptor that keeps the first error instead of throwing.
class OutputFile::Buffer : public std::streambuf {
 public:
  // The bytes are left as they are until written: a short output touches no more of them.
  explicit Buffer(int descriptor) : FDescriptor(descriptor), FBytes(std::make_unique_for_overwrite<char[]>(kSize)) {
    setp(FBytes.get(), FBytes.get() + kSize);
  }
  int Error() const { return FError; }
  void SetError(int error) {
    if (!FError) FError = error;
  }
  // Writes what is buffered; false on a failure, now or before.
  bool Drain() {
    const char* from = pbase();
    while (!FError && from < pptr()) {
      ssize_t n = ::write(FDescriptor, from, static_cast<std::size_t>(pptr() - from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) SetError(n < 0 ? errno : EIO);
      else from += n;
    }
    setp(FBytes.get(), FBytes.get() + kSize);
    return !FError;
  }
  void Stop() { FDescriptor = -1; }

 protected:
  int_type overflow(int_type c) override {
    if (FDescriptor < 0 || !Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return FDescriptor >= 0 && Drain() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  int FDescriptor;
  std::unique_ptr<char[]> FBytes;
  int FError = 0;
};

OutputFile::OutputFile(const std::string& path) : FName(path), FPath(path), FStream(nullptr) {
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) FTarget = FileIdentity{st.st_dev, st.st_ino};
  if (exists && S_ISDIR(st.st_mode)) Throw(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    FStreamed = true;
    FDescriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (FDescriptor < 0) Throw(errno);
  } else {
    // The temporary file goes next to the file it replaces, on the same file system, so that the
    // rename replaces it in one step.
    if (exists) {
      char* real = ::realpath(path.c_str(), nullptr);
      if (!real) Throw(errno);
      FPath = real;
      std::free(real);
    } else {
      int error = 0;
      std::optional<std::string> target = FollowLinks(path, error);
      if (!target) Throw(error);
      FPath = *target;
    }
    // A file that may not be written is not replaced either, though its folder would allow it.
    if (exists && ::access(FPath.c_str(), W_OK) != 0) Throw(errno);
    std::filesystem::path target(FPath);
    std::string stem = (target.parent_path() / ("." + target.filename().string() + ".tmp-")).string() +
                       std::to_string(::getpid()) + "-";
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; FDescriptor < 0; ++attempt) {
      FTemporary = stem + std::to_string(++counter);
      // A new file gets what the umask leaves of rw for everyone, as any new file does.
      FDescriptor = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FDescriptor < 0 && (errno != EEXIST || attempt == 100)) {
        int error = errno;
        FTemporary.clear();
        Throw(error);
      }
    }
    FOwnsDescriptor = true;
    if (exists && ::fchmod(FDescriptor, st.st_mode & 07777) != 0) {
      int error = errno;
      Close();
      Throw(error);
    }
  }
  FOwnsDescriptor = true;
  FBuffer = std::make_unique<Buffer>(FDescriptor);
  FStream.rdbuf(FBuffer.get());
}

OutputFile::OutputFile(int descriptor, std::string name)
    : FName(std::move(name)),
      FDescriptor(descriptor),
      FStreamed(true),
      FBuffer(std::make_unique<Buffer>(descriptor)),
      FStream(nullptr) {
  FStream.rdbuf(FBuffer.get());
}

OutputFile::~OutputFile() {
  if (!FCommitted) {
    // What is left in the buffer of a stream still goes out; a whole file is dropped.
    if (FStreamed && FBuffer) FBuffer->Drain();
    Close();
  }
}

void OutputFile::Close() {
  if (FBuffer) FBuffer->Stop();
  if (FOwnsDescriptor && FDescriptor >= 0) ::close(FDescriptor);
  FDescriptor = -1;
  if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
  FTemporary.clear();
}

void OutputFile::Throw(int error) const { throw EOutputFile("cannot write " + FName + ": " + std::strerror(error)); }

bool OutputFile::Write(std::string_view bytes) {
  if (FCommitted) return false;
  FStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return FStream.good() && !FBuffer->Error();
}

void OutputFile::Commit() {
  if (FCommitted) return;
  FCommitted = true;
  FBuffer->Drain();
  int error = FBuffer->Error();
  if (!error && !FStream.good()) error = EIO;
  FBuffer->Stop();
  if (!error && !FStreamed && ::fsync(FDescriptor) != 0) error = errno;
  if (FOwnsDescriptor) {
    if (::close(FDescriptor) != 0 && !error) error = errno;
    FDescriptor = -1;
  }
  if (!error && !FStreamed && ::rename(FTemporary.c_str(), FPath.c_str()) != 0) error = errno;
  if (error) {
    if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
    FTemporary.clear();
    Throw(error);
  }
  FTemporary.clear();
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}
