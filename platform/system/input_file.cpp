#include "platform/system/input_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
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

namespace {

// Reads what the descriptor gives to its end, and closes it. A regular file is read straight into
// the string at its size; what a pipe gives, or what a file has grown by since, comes through a
// chunk.
std::string ReadWhole(int descriptor, const struct stat& st, const std::string& path) {
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > MaxInputBytes) {
    ::close(descriptor);
    TooLarge(path);
  }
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

// The mapped inputs, as the bus-error handler looks them up: a file cut short under its mapping
// makes a read past its new end fault. A slot is free while its Begin is 0.
struct MappedSlot {
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::size_t> Size{0};
  std::atomic<bool> Cut{false};
};
constexpr int kMappedSlots = 64;
MappedSlot gMapped[kMappedSlots];
std::uintptr_t gPageSize = 4096;
struct sigaction gPreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappedSlot& slot : gMapped) {
    const std::uintptr_t begin = slot.Begin.load();
    const std::size_t size = slot.Size.load();
    if (begin == 0 || at < begin || at - begin >= size) continue;
    // What the file no longer holds reads as zeros: the pages from the one that faulted to the
    // mapping's end, all beyond the file's new end.
    const std::uintptr_t from = at & ~(gPageSize - 1);
    const std::uintptr_t end = (begin + size + gPageSize - 1) & ~(gPageSize - 1);
    if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      break;
    slot.Cut.store(true);
    return;
  }
  // Not a mapped input's fault: it goes as it would have gone without this handler.
  if (gPreviousBusAction.sa_flags & SA_SIGINFO) {
    gPreviousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
    gPreviousBusAction.sa_handler(signal);
    return;
  }
  ::signal(signal, SIG_DFL);  // the access faults again and ends the process, as it would have
}

void InstallBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    gPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPreviousBusAction);
  });
}

int ClaimSlot(const void* begin, std::size_t size) {
  for (int i = 0; i < kMappedSlots; ++i) {
    std::uintptr_t free = 0;
    if (gMapped[i].Begin.compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(begin))) {
      gMapped[i].Cut.store(false);
      gMapped[i].Size.store(size);
      return i;
    }
  }
  return -1;
}

}  // namespace

std::string ReadInputFile(const std::string& path) {
  struct stat st;
  int descriptor = OpenInput(path, st);
  return ReadWhole(descriptor, st, path);
}

InputBytes::InputBytes(const std::string& path) : FPath(path) {
  struct stat st;
  const int descriptor = OpenInput(path, st);
  // A regular file is mapped at the size it has once open; an empty one, or one that cannot be
  // mapped, is read as any other input is.
  if (S_ISREG(st.st_mode) && ::fstat(descriptor, &st) == 0 && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= MaxInputBytes) {
    const auto size = static_cast<std::size_t>(st.st_size);
    InstallBusHandler();
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (map != MAP_FAILED) {
      FSlot = ClaimSlot(map, size);
      if (FSlot >= 0) {
        FView = {static_cast<const char*>(map), size};
        FDescriptor = descriptor;
        return;
      }
      ::munmap(map, size);
    }
  }
  FBytes = ReadWhole(descriptor, st, path);
  FView = FBytes;
}

InputBytes::~InputBytes() {
  if (FSlot < 0) return;
  gMapped[FSlot].Begin.store(0);
  ::munmap(const_cast<char*>(FView.data()), FView.size());
  ::close(FDescriptor);
}

void InputBytes::Release(std::size_t offset) {
  if (FSlot < 0 || offset <= ReleaseMargin) return;
  const std::size_t upTo = std::min(offset - ReleaseMargin, FView.size()) & ~(gPageSize - 1);
  // A reading that starts again from the front lets go of what it reads once more.
  if (upTo < FReleased) FReleased = 0;
  if (upTo == FReleased) return;
  ::madvise(const_cast<char*>(FView.data()) + FReleased, upTo - FReleased, MADV_DONTNEED);
  FReleased = upTo;
}

void InputBytes::Check() const {
  if (FSlot < 0) return;
  struct stat st;
  if (gMapped[FSlot].Cut.load()) Refuse(FPath, "the file was cut short while it was read");
  if (::fstat(FDescriptor, &st) == 0 && static_cast<std::uint64_t>(st.st_size) != FView.size())
    Refuse(FPath, "the file changed its size while it was read");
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
