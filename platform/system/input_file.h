#pragma once
// Every file the platform and its tools read whole goes through ReadInputFile: a regular file, a
// pipe or standard input, of at most MaxInputBytes. Anything else (a directory, a device such as
// /dev/zero, a socket) is refused before a byte is read, so that no input can run without end.
//
// Failures throw EInputFile, whose message names the file and the reason
// ("cannot read scripts: Is a directory").

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>

class EInputFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most an input may hold: 1 GiB.
constexpr std::uint64_t MaxInputBytes = std::uint64_t{1} << 30;

std::string ReadInputFile(const std::string& path);
// Reads what is left of an open stream (standard input); name stands for it in messages.
std::string ReadInputStream(std::istream& in, const std::string& name);
