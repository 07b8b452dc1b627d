// Output files are written whole or not at all, with every failure named by the system's reason.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/output_file.h"
#include "tests/system/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("trovix-output-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The folder holds exactly these names: no temporary file is left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  fs::path Dir;
};

// The message an attempt to write path ends with, or "" when it was written.
std::string Failure(const std::string& path, const std::string& bytes = "x") {
  try {
    WriteOutputFile(path, bytes);
    return "";
  } catch (const EOutputFile& e) {
    return e.what();
  }
}

TEST_F(OutputFileTest, NewFileGetsTheUmasksModeAndReplacedFileKeepsItsOwn) {
  mode_t mask = ::umask(022);
  WriteOutputFile(Path("new.dfm"), "new");
  ::umask(mask);
  EXPECT_EQ(Read(Path("new.dfm")), "new");
  EXPECT_EQ(ModeOf(Path("new.dfm")), 0644u);

  WriteOutputFile(Path("old.dfm"), "old contents");
  ::chmod(Path("old.dfm").c_str(), 0640);
  WriteOutputFile(Path("old.dfm"), "replaced");
  EXPECT_EQ(Read(Path("old.dfm")), "replaced");
  EXPECT_EQ(ModeOf(Path("old.dfm")), 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"new.dfm", "old.dfm"}));
}

TEST_F(OutputFileTest, LinkIsFollowedAndStaysALink) {
  fs::create_directories(Dir / "real");
  WriteOutputFile(Path("real/form.dfm"), "before");
  fs::create_symlink("real/form.dfm", Dir / "link.dfm");
  fs::create_symlink("real/later.dfm", Dir / "dangling.dfm");
  WriteOutputFile(Path("link.dfm"), "after");
  WriteOutputFile(Path("dangling.dfm"), "made");
  EXPECT_TRUE(fs::is_symlink(Dir / "link.dfm"));
  EXPECT_TRUE(fs::is_symlink(Dir / "dangling.dfm"));
  EXPECT_EQ(Read(Path("real/form.dfm")), "after");
  EXPECT_EQ(Read(Path("real/later.dfm")), "made");
}

// A file-size limit stands in for a full disk: the write fails part-way, the old file survives.
TEST_F(OutputFileTest, WriteFailingPartWayLeavesTheOldFileAsItWas) {
  const std::string old(6651, 'o');
  WriteOutputFile(Path("form.dfm"), old);
  std::string message;
  {
    FileSizeLimit limit(4096);
    message = Failure(Path("form.dfm"), std::string(100000, 'n'));
  }
  EXPECT_EQ(message, "cannot write " + Path("form.dfm") + ": File too large");
  EXPECT_EQ(Read(Path("form.dfm")), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"form.dfm"});
}

TEST_F(OutputFileTest, NothingIsReplacedWithoutACommit) {
  WriteOutputFile(Path("form.dfm"), "kept");
  {
    OutputFile file(Path("form.dfm"));
    file.Stream() << "never seen";
  }
  EXPECT_EQ(Read(Path("form.dfm")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"form.dfm"});
}

TEST_F(OutputFileTest, EveryFailureNamesTheFileAndTheReason) {
  fs::create_directories(Dir / "folder");
  WriteOutputFile(Path("locked.dfm"), "x");
  ::chmod(Path("locked.dfm").c_str(), 0444);
  // Links that lead round in a loop: the rename into place would replace the link named.
  fs::create_symlink("loop2.dfm", Dir / "loop.dfm");
  fs::create_symlink("loop.dfm", Dir / "loop2.dfm");
  fs::create_symlink("self.dfm", Dir / "self.dfm");
  struct Case {
    std::string Path;
    std::string Reason;
  };
  std::vector<Case> cases = {
      {Path("folder"), "Is a directory"},
      {Path("missing/x.dfm"), "No such file or directory"},
      {"/dev/full", "No space left on device"},
      {"/dev/full/x", "Not a directory"},
      {Path("loop.dfm"), "Too many levels of symbolic links"},
      {Path("self.dfm"), "Too many levels of symbolic links"},
  };
  if (::geteuid() != 0) cases.push_back({Path("locked.dfm"), "Permission denied"});
  for (const Case& c : cases) EXPECT_EQ(Failure(c.Path), "cannot write " + c.Path + ": " + c.Reason) << c.Path;
  EXPECT_EQ(Failure("/dev/null"), "");
  for (const char* link : {"loop.dfm", "loop2.dfm", "self.dfm"}) EXPECT_TRUE(fs::is_symlink(Dir / link)) << link;
}

TEST_F(OutputFileTest, DescriptorIsWrittenAsAStream) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    OutputFile pipe(ends[1], "the pipe");
    EXPECT_TRUE(pipe.IsStream());
    pipe.Stream() << "line 1\n";
    EXPECT_TRUE(pipe.Write("line 2\n"));
    pipe.Commit();
  }
  ::close(ends[1]);
  char bytes[64] = {};
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(::read(ends[0], bytes, sizeof bytes))), "line 1\nline 2\n");
  ::close(ends[0]);

  OutputFile closed(ends[1], "standard output");  // a descriptor closed by now
  closed.Stream() << "lost";
  try {
    closed.Commit();
    ADD_FAILURE() << "a write to a closed descriptor succeeded";
  } catch (const EOutputFile& e) {
    EXPECT_STREQ(e.what(), "cannot write standard output: Bad file descriptor");
  }
}

TEST_F(OutputFileTest, IdentityIsTheFileWhateverPathNamesIt) {
  WriteOutputFile(Path("a.dfm"), "a");
  WriteOutputFile(Path("b.dfm"), "b");
  fs::create_symlink("a.dfm", Dir / "link.dfm");
  fs::create_hard_link(Dir / "a.dfm", Dir / "hard.dfm");
  ASSERT_TRUE(IdentityOf(Path("a.dfm")));
  EXPECT_EQ(IdentityOf(Path("link.dfm")), IdentityOf(Path("a.dfm")));
  EXPECT_EQ(IdentityOf(Path("hard.dfm")), IdentityOf(Path("a.dfm")));
  EXPECT_EQ(IdentityOf((Dir / "." / "a.dfm").string()), IdentityOf(Path("a.dfm")));
  EXPECT_NE(IdentityOf(Path("b.dfm")), IdentityOf(Path("a.dfm")));
  EXPECT_FALSE(IdentityOf(Path("none.dfm")));
  EXPECT_EQ(OutputFile(Path("link.dfm")).Target(), IdentityOf(Path("a.dfm")));
}

}  // namespace
