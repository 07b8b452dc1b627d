// Input files are read whole, whatever their size, from a regular file or a pipe.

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
  }
}

TEST_F(InputFileTest, APipeIsReadToItsEnd) {
  const fs::path path = Dir / "pipe";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string bytes = Pattern(200000);
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << bytes; });
  const std::string read = ReadInputFile(path.string());
  writer.join();
  EXPECT_EQ(read, bytes);
}

TEST_F(InputFileTest, AMissingFileOrAFolderIsRefusedWithTheReason) {
  EXPECT_THROW(ReadInputFile((Dir / "missing").string()), EInputFile);
  EXPECT_THROW(ReadInputFile(Dir.string()), EInputFile);
}

}  // namespace
