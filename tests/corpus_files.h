#pragma once
// The real form files of ../shared/corpus, for the tests that read them. A clone without that
// folder skips such a test and says why; under CI=true a missing corpus fails it instead. Each
// test reports how many files it checked, on its output and in corpus-<test>.txt of its working
// folder, which the test command prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corpus {

inline std::vector<std::filesystem::path> FormFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file() && (ext == ".dfm" || ext == ".lfm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline bool Required() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Says how many corpus files the running test checked.
inline void Report(std::size_t checked) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string line = test + ": checked " + std::to_string(checked) + " corpus files";
  std::printf("%s\n", line.c_str());
  std::ofstream("corpus-" + test + ".txt") << line << '\n';
}

}  // namespace corpus

// The corpus files into `files`, or the end of the test: a skip, or a failure under CI=true.
#define TROVIX_CORPUS_FILES(files)                                                                         \
  const std::vector<std::filesystem::path> files = corpus::FormFilesUnder(TROVIX_CORPUS_DIR);              \
  if (files.empty()) {                                                                                     \
    if (corpus::Required()) FAIL() << "no form files in " << TROVIX_CORPUS_DIR << " (CI=true needs them)"; \
    GTEST_SKIP() << "no form files in " << TROVIX_CORPUS_DIR << "; the corpus folder is absent";           \
  }
