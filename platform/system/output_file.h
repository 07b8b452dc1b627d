#pragma once
// Every file the platform and its tools write goes through OutputFile: it is written whole or not
// at all, and every write is checked.
//
// A regular file, new or replaced, is written to a temporary file in the same folder, flushed to
// the disk and renamed into place, so a failure part-way (a full disk, a size limit) leaves the
// old file exactly as it was. The replaced file keeps its permissions; a symbolic link is followed
// and its target replaced, the link itself stays. Anything else (a pipe, a terminal, a device such
// as /dev/null or /dev/full, standard output) is written as a stream.
//
// Failures throw EOutputFile, whose message names the file and the system's reason
// ("cannot write out/x.dfm: No space left on device").

#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

class EOutputFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file as the system knows it, whatever path names it: two paths (a link, "./x", a hard link)
// name the same file when their identities are equal.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file path names, following links; nothing when there is no such file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class OutputFile {
 public:
  // Prepares to write path; nothing is replaced before Commit. Throws EOutputFile when path cannot
  // be written at all (no such folder, no permission, a directory).
  explicit OutputFile(const std::string& path);
  // An open descriptor written as a stream (standard output is 1); name stands for it in messages.
  // The descriptor stays open.
  OutputFile(int descriptor, std::string name);
  // Without a Commit, the temporary file is removed and the target is left untouched.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // What is written here reaches the file; a failed write sets the stream's badbit and is
  // reported by Commit. Never throws.
  std::ostream& Stream() { return FStream; }
  // Writes bytes; false once any write has failed (the first reason is kept for Commit).
  bool Write(std::string_view bytes);
  // Flushes everything and puts the file in place. Throws EOutputFile with the first failure's
  // reason; a replaced file is then as it was. Once committed, later writes go nowhere.
  void Commit();

  // The path or name given, as messages show it.
  const std::string& Name() const { return FName; }
  // The file that is written or replaced (the target of a link), if it exists already.
  const std::optional<FileIdentity>& Target() const { return FTarget; }
  // True when written as a stream rather than replaced as a whole.
  bool IsStream() const { return FStreamed; }

 private:
  class Buffer;
  [[noreturn]] void Throw(int error) const;
  void Close();

  std::string FName;
  std::string FPath;       // the target of links, where the file goes
  std::string FTemporary;  // empty when written as a stream
  std::optional<FileIdentity> FTarget;
  int FDescriptor = -1;
  bool FOwnsDescriptor = false;
  bool FStreamed = false;
  bool FCommitted = false;
  std::unique_ptr<Buffer> FBuffer;
  std::ostream FStream;
};

// Writes bytes to path as one OutputFile, committed.
void WriteOutputFile(const std::string& path, std::string_view bytes);
