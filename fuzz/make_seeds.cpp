// Derives seed inputs for the fuzz targets from real form files, which stay where they are: every
// form file gives its objects, small ones as roots of their own, in both formats (the binary and
// text targets each start from the other format's files too), and the pictures held in their
// binary properties, with and without the BMP file header.
//
//   fuzz_seeds OUTDIR FILE...     writes OUTDIR/{binary_form,text_form,bmp}/NAME

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"

namespace {

namespace fs = std::filesystem;

// Seeds are kept small: mutation works best on them, and the large files are read in place anyway.
constexpr std::size_t kMaxSeedSize = 16384;
constexpr int kMaxObjectsPerFile = 24;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SeedWriter {
 public:
  explicit SeedWriter(fs::path root) : FRoot(std::move(root)) {}

  void Write(const std::string& kind, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxSeedSize) return;
    if (!FSeen.insert(kind + '\0' + std::string(bytes)).second) return;
    fs::path dir = FRoot / kind;
    fs::create_directories(dir);
    char name[32];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string_view>{}(bytes));
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++FCount;
  }
  int Count() const { return FCount; }

 private:
  fs::path FRoot;
  std::set<std::string> FSeen;
  int FCount = 0;
};

void WriteBitmaps(SeedWriter& seeds, const TFormValue& value) {
  if (value.Type == vaBinary) {
    std::size_t at = value.Text.find("BM");
    if (at != std::string::npos) {
      std::string_view bmp = std::string_view(value.Text).substr(at);
      seeds.Write("bmp", bmp);
      if (bmp.size() > 14) seeds.Write("bmp", bmp.substr(14));  // as a resource holds it
    }
  }
  for (const TFormValue& item : value.Items) WriteBitmaps(seeds, item);
  for (const TFormCollectionItem& item : value.Collection)
    for (const TFormProperty& p : item.Properties) WriteBitmaps(seeds, p.Value);
}

void WriteObjects(SeedWriter& seeds, const TFormObject& object, int& budget) {
  for (const TFormProperty& p : object.Properties) WriteBitmaps(seeds, p.Value);
  if (budget > 0) {
    --budget;
    TFormObject root = object;
    root.ResourceHeader.clear();
    std::string binary = WriteFormObject(root);
    seeds.Write("binary_form", binary);
    seeds.Write("text_form", FormBinaryToText(binary));
  }
  for (const TFormObject& child : object.Children) WriteObjects(seeds, child, budget);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: fuzz_seeds OUTDIR FILE...\n";
    return 2;
  }
  SeedWriter seeds(argv[1]);
  for (int i = 2; i < argc; ++i) {
    std::string bytes = ReadAll(argv[i]);
    try {
      TFormObject tree = ReadFormFile(bytes);
      int budget = kMaxObjectsPerFile;
      WriteObjects(seeds, tree, budget);
    } catch (const Exception& e) {
      std::cerr << argv[i] << ": " << e.what() << " (skipped)\n";
    }
  }
  std::cout << "fuzz_seeds: " << seeds.Count() << " seeds written to " << argv[1] << "\n";
  return 0;
}
