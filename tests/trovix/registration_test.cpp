// Registration, the collector's component editor, the package module with its resources, and the
// layout of the package-information resources.
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/complib.h"
#include "package/package_info.h"
#include "registration/package_glue.h"
#include "registration/registration.h"

namespace {

// Host services that also keep the palette, page by page.
class PaletteHost : public FakeHostServices {
 public:
  void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) override {
    for (const TClassInfo* cls : classes) Pages[page].push_back(cls->Name);
  }
  void UnregisterComponents(const std::vector<const TClassInfo*>& classes) override {
    for (auto& [page, names] : Pages)
      for (const TClassInfo* cls : classes) std::erase(names, cls->Name);
    std::erase_if(Pages, [](const auto& entry) { return entry.second.empty(); });
  }
  std::map<std::string, std::vector<std::string>> Pages;
};

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) { return {span.begin(), span.end()}; }

bool InModuleList(HINSTANCE module) {
  for (TLibModule* m = LibModuleList(); m; m = m->Next)
    if (m->Instance == module) return true;
  return false;
}

class RegistrationTest : public DesignedFormTest {
 protected:
  void TearDown() override {
    trovix_package::UnloadPackage();
    DesignedFormTest::TearDown();
  }
  PaletteHost Host;
};

TEST_F(RegistrationTest, LoadingThePackagePutsTheCollectorOnItsPageEveryTime) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HINSTANCE module = trovix_package::LoadPackage();
    ASSERT_NE(module, 0u);
    EXPECT_TRUE(InModuleList(module));
    EXPECT_EQ(Host.Pages, (std::map<std::string, std::vector<std::string>>{{"Quillmoor", {"TTrovebar"}}}));
    EXPECT_EQ(trovix_package::LoadPackage(), module) << "a loaded package is not loaded twice";
    EXPECT_EQ(Host.Pages["Quillmoor"].size(), 1u);

    // The palette picture is found by the class name in any letter case.
    for (const char* name : {"TTROVEBAR", "ttrovebar", "TTroveBar"}) {
      HBITMAP bitmap = LoadBitmapA(module, name);
      ASSERT_NE(bitmap, 0u) << name;
      const BitmapImage* image = GetBitmapImage(bitmap);
      EXPECT_EQ(image->Width, 24);
      EXPECT_EQ(image->Height, 24);
      EXPECT_EQ(image->BitsPerPixel, 4);
      DeleteObject(bitmap);
    }
    EXPECT_TRUE(FindClass("TTrovebar"));

    trovix_package::UnloadPackage();
    EXPECT_FALSE(InModuleList(module));
    EXPECT_TRUE(Host.Pages.empty());
    EXPECT_FALSE(FindResourceData(module, ResourceType::RCData, "DESCRIPTION"));
    auto* bar = new TTrovebar(Form);
    EXPECT_EQ(dynamic_cast<TTrovebarEditor*>(GetComponentEditor(bar, Designer.get()).get()), nullptr)
        << "the editor left with the package";
    delete bar;
    Dialogs().ClearEvents();
  }
  // The program that links the collector keeps its unit for itself.
  EXPECT_TRUE(TrovixUnitInitialized());
}

TEST_F(RegistrationTest, PackageResourcesReadBackWithTheirExactBytes) {
  HINSTANCE module = trovix_package::LoadPackage();

  auto description = FindResourceData(module, ResourceType::RCData, "DESCRIPTION");
  ASSERT_TRUE(description);
  std::vector<std::uint8_t> expected;
  for (char c : std::string("TTrovebar Administrate Non-Visual Components")) {
    expected.push_back(static_cast<std::uint8_t>(c));
    expected.push_back(0);
  }
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(Bytes(*description), expected);

  auto info = FindResourceData(module, ResourceType::RCData, "PACKAGEINFO");
  ASSERT_TRUE(info);
  package_info::TPackageInfo read;
  std::string error;
  ASSERT_TRUE(package_info::ReadPackageInfo(*info, read, error)) << error;
  EXPECT_EQ(read.Flags, package_info::pfDesignOnly);
  EXPECT_EQ(read.Requires, (std::vector<std::string>{"vclx30", "vcl30"}));
  std::vector<std::string> units;
  for (const auto& unit : read.Units) units.push_back(unit.Name);
  EXPECT_EQ(units, (std::vector<std::string>{"Trovix30", "Trovix", "SysInit", "TrovixReg"}));
  EXPECT_EQ(read.Units[0].Flags & package_info::ufMainUnit, package_info::ufMainUnit);

  auto options = FindResourceData(module, ResourceType::RCData, "PACKAGEOPTIONS");
  ASSERT_TRUE(options);
  package_info::TPackageOptions readOptions;
  ASSERT_TRUE(package_info::ReadPackageOptions(*options, readOptions, error)) << error;
  EXPECT_EQ(readOptions.Description, "TTrovebar Administrate Non-Visual Components");
  EXPECT_EQ(readOptions.Options & package_info::boDesignOnly, package_info::boDesignOnly);

  // The palette bitmap is stored uncompressed with 4 bits per pixel.
  auto bitmap = FindResourceData(module, ResourceType::Bitmap, "TTROVEBAR");
  ASSERT_TRUE(bitmap);
  ASSERT_GE(bitmap->size(), 54u);
  auto u16 = [&](std::size_t at) { return (*bitmap)[at] | ((*bitmap)[at + 1] << 8); };
  EXPECT_EQ((*bitmap)[0], 'B');
  EXPECT_EQ((*bitmap)[1], 'M');
  EXPECT_EQ(u16(28), 4);  // bits per pixel
  EXPECT_EQ(u16(30), 0);  // no compression
}

TEST_F(RegistrationTest, CollectorEditorOffersNoVerbsAndADoubleClickChangesNothing) {
  trovix_package::LoadPackage();
  TTrovebar* bar = AddBar("Trovebar1");
  Idle();
  std::unique_ptr<TComponentEditor> editor = GetComponentEditor(bar, Designer.get());
  ASSERT_NE(dynamic_cast<TTrovebarEditor*>(editor.get()), nullptr);
  EXPECT_EQ(editor->GetVerbCount(), 0);
  const int modified = Designer->ModifiedCount;
  Dialogs().ClearEvents();
  CompLib()->ClearCalls();
  editor->Edit();
  EXPECT_EQ(Designer->ModifiedCount, modified);
  EXPECT_TRUE(Dialogs().Events().empty());
  EXPECT_TRUE(CompLib()->Calls().empty());
}

TEST_F(RegistrationTest, GetVerbAnswersOnlyItsTwoLibraryIndexes) {
  TTrovebar* bar = AddBar("Trovebar1");
  bar->SetVersionInfo("typed text");
  TTrovebarEditor editor(bar, Designer.get());
  struct Row {
    int Index;
    std::string Result;
    std::vector<int> Calls;
  };
  const Row rows[] = {
      {-1, "", {}},        {0, "", {}}, {1, "", {}}, {99, "", {}}, {102, "", {}}, {100, CompLib()->VersionText(), {23}},
      {101, "", {10, 41}},
  };
  for (const Row& row : rows) {
    CompLib()->ClearCalls();
    EXPECT_EQ(editor.GetVerb(row.Index), row.Result) << row.Index;
    EXPECT_EQ(CompLib()->Calls(), row.Calls) << row.Index;
  }
  EXPECT_EQ(CompLib()->Notes()->LastNote(), "typed text");
}

TEST(PackageInfoLayout, WriterAndReaderAgreeAndBrokenBytesAreRefused) {
  using namespace package_info;
  const TPackageInfo info = TrovixPackageInfo();
  std::vector<std::uint8_t> bytes = WritePackageInfo(info);
  TPackageInfo read;
  std::string error;
  ASSERT_TRUE(ReadPackageInfo(bytes, read, error)) << error;
  EXPECT_EQ(read, info);

  const TPackageOptions options{boDesignOnly | boImplicitBuild, "Ünïcode 𝄞 text"};
  TPackageOptions readOptions;
  ASSERT_TRUE(ReadPackageOptions(WritePackageOptions(options), readOptions, error)) << error;
  EXPECT_EQ(readOptions, options);

  struct Broken {
    const char* What;
    std::vector<std::uint8_t> Bytes;
  };
  std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 1);
  std::vector<std::uint8_t> trailing = bytes;
  trailing.push_back(0);
  const Broken broken[] = {
      {"empty", {}},
      {"truncated", truncated},
      {"trailing byte", trailing},
      {"huge count", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"empty name", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Broken& b : broken) {
    error.clear();
    EXPECT_FALSE(ReadPackageInfo(b.Bytes, read, error)) << b.What;
    EXPECT_NE(error.find("byte offset"), std::string::npos) << b.What << ": " << error;
  }
  std::string text;
  EXPECT_FALSE(ReadDescription(std::vector<std::uint8_t>{'A', 0}, text, error)) << "no terminating zero";
  EXPECT_FALSE(ReadDescription(std::vector<std::uint8_t>{0x00, 0xDC, 0, 0}, text, error)) << "lone surrogate";
  ASSERT_TRUE(ReadDescription(WriteDescription("TTrovebar"), text, error)) << error;
  EXPECT_EQ(text, "TTrovebar");
}

TEST(PackageGlue, UnitsAreListedInTheOrderOfThePackageInformation) {
  std::vector<std::string> names;
  for (const auto& unit : trovix_package::GetPackageInfoTable().Units) names.push_back(unit.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Trovix30", "Trovix", "SysInit", "TrovixReg"}));
}

}  // namespace
