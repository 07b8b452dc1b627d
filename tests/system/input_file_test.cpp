// Input files are read whole, whatever their size, from a regular file or a pipe; or mapped, for
// one reading that lets go of what it has read.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/input_file.h"

namespace {

namespace fs = std::filesystem;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("trovix-input-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

TEST_F(InputFileTest, ARegularFileIsReadWholeAtAnySize) {
  // Around the size of the chunk through which pipes are read, and well past it.
  for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 300001u}) {
    const std::string bytes = Pattern(size);
    const fs::path path = Dir / ("f" + std::to_string(size));
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(ReadInputFile(path.string()), bytes) << size << " bytes";
    EXPECT_EQ(InputBytes(path.string()).View(), bytes) << size << " bytes";
  }
}

TEST_F(InputFileTest, APipeIsReadToItsEnd) {
  const fs::path path = Dir / "pipe";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string bytes = Pattern(200000);
  for (bool mapped : {false, true}) {
    std::thread writer([&] { std::ofstream(path, std::ios::binary) << bytes; });
    const std::string read = mapped ? std::string(InputBytes(path.string()).View()) : ReadInputFile(path.string());
    writer.join();
    EXPECT_EQ(read, bytes) << (mapped ? "as input bytes" : "whole");
  }
}

TEST_F(InputFileTest, AMissingFileOrAFolderIsRefusedWithTheReason) {
  EXPECT_THROW(ReadInputFile((Dir / "missing").string()), EInputFile);
  EXPECT_THROW(ReadInputFile(Dir.string()), EInputFile);
  EXPECT_THROW(InputBytes((Dir / "missing").string()), EInputFile);
  EXPECT_THROW(InputBytes(Dir.string()), EInputFile);
  EXPECT_THROW(InputBytes("/dev/zero"), EInputFile);
}

TEST_F(InputFileTest, WhatIsLetGoOfAMappedFileReadsAgainFromTheFile) {
  const std::string bytes = Pattern(3 * InputBytes::ReleaseMargin + 12345);
  const fs::path path = Dir / "f";
  std::ofstream(path, std::ios::binary) << bytes;
  InputBytes input(path.string());
  ASSERT_EQ(input.View(), bytes);
  input.Release(bytes.size());
  EXPECT_EQ(input.View(), bytes);  // the first pages came from the file once more
  input.Release(10);               // a reading from the front again
  input.Release(bytes.size() / 2);
  EXPECT_EQ(input.View(), bytes);
  EXPECT_NO_THROW(input.Check());
}

TEST_F(InputFileTest, AMappedFileCutShortOrResizedWhileReadFailsItsCheckAndStopsNothing) {
  const std::size_t size = 5 * 4096 + 100;
  const struct {
    std::size_t NewSize;
    bool ReadPastIt;  // read what the file no longer holds
    const char* Reason;
  } cases[] = {
      {4096, true, "the file was cut short while it was read"},
      {0, true, "the file was cut short while it was read"},
      {4096, false, "the file changed its size while it was read"},
      {size + 10, false, "the file changed its size while it was read"},
  };
  for (const auto& c : cases) {
    const fs::path path = Dir / "f";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Pattern(size);
    InputBytes input(path.string());
    input.Release(size);
    fs::resize_file(path, c.NewSize);
    if (c.ReadPastIt) {
      // Beyond the new end the mapping reads as zeros instead of faulting the process.
      EXPECT_EQ(input.View().back(), '\0') << c.NewSize;
      EXPECT_EQ(input.View()[c.NewSize + 4096], '\0') << c.NewSize;
    }
    try {
      input.Check();
      ADD_FAILURE() << c.NewSize << ": no failure";
    } catch (const EInputFile& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read " + path.string() + ": " + c.Reason) << c.NewSize;
    }
  }
}

}  // namespace
