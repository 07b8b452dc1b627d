#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/bmp.h"
#include "platform/system/win_api.h"

namespace {

BitmapImage Image(int width, int height, int bitsPerPixel) {
  BitmapImage image;
  image.Width = width;
  image.Height = height;
  image.BitsPerPixel = bitsPerPixel;
  if (bitsPerPixel <= 8)
    for (int i = 0; i < (1 << bitsPerPixel); ++i)
      image.Palette.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x010101));
  for (int i = 0; i < width * height; ++i)
    image.Pixels.push_back(bitsPerPixel <= 8 ? image.Palette[static_cast<std::size_t>(i) % image.Palette.size()]
                                             : 0xFF000000u | static_cast<std::uint32_t>(i * 0x0F1F2F));
  return image;
}

// Resources carry no file header.
std::vector<std::uint8_t> Resource(const BitmapImage& image) {
  std::vector<std::uint8_t> file = EncodeBmp(image);
  return std::vector<std::uint8_t>(file.begin() + 14, file.end());
}

TEST(Gdi, LiveCountFollowsCreateAndDeleteAndADeletedHandleStaysDead) {
  int before = LiveGdiObjectCount();
  HBITMAP a = CreateBitmapFromImage(Image(2, 2, 24));
  HBITMAP b = CreateBitmapFromImage(Image(2, 2, 24));
  EXPECT_EQ(LiveGdiObjectCount(), before + 2);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_EQ(LiveGdiObjectCount(), before + 1);
  EXPECT_FALSE(DeleteObject(a)) << "a deleted handle does nothing";
  EXPECT_EQ(LiveGdiObjectCount(), before + 1);
  EXPECT_EQ(GetBitmapImage(a), nullptr);
  HBITMAP c = CreateBitmapFromImage(Image(2, 2, 24));
  EXPECT_NE(c, a) << "handle values are never reused";
  EXPECT_NE(c, b);
  EXPECT_FALSE(DeleteObject(0));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_TRUE(DeleteObject(c));
  EXPECT_EQ(LiveGdiObjectCount(), before);
}

class Modules : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HINSTANCE m : loaded) UnloadModule(m);
  }
  HINSTANCE Load(const std::string& name) {
    loaded.push_back(LoadModule(name));
    return loaded.back();
  }
  std::vector<HINSTANCE> loaded;
};

std::vector<std::string> ModuleNames() {
  std::vector<std::string> names;
  for (TLibModule* m = LibModuleList(); m; m = m->Next) names.push_back(m->Name);
  return names;
}

TEST_F(Modules, LibModuleListKeepsLoadOrderAndUnloadingUnlinks) {
  std::vector<std::string> start = ModuleNames();
  HINSTANCE a = Load("alpha.bpl");
  Load("beta.bpl");
  Load("gamma.bpl");
  std::vector<std::string> expected = start;
  for (const char* n : {"alpha.bpl", "beta.bpl", "gamma.bpl"}) expected.push_back(n);
  EXPECT_EQ(ModuleNames(), expected);
  UnloadModule(a);
  std::erase(loaded, a);
  expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(start.size()));
  EXPECT_EQ(ModuleNames(), expected);
  for (TLibModule* m = LibModuleList(); m; m = m->Next) EXPECT_NE(m->ResInstance, 0u) << m->Name;
}

TEST_F(Modules, LoadBitmapFindsNamesIgnoringCaseAndMakesANewBitmapEachTime) {
  HINSTANCE m = Load("quill.bpl");
  struct Case {
    int Bits;
    const char* Stored;
    const char* Asked;
  };
  const Case cases[] = {{1, "TTROVEBAR", "TTrovebar"},
                        {4, "tTable", "TTABLE"},
                        {8, "TQuery", "tquery"},
                        {24, "TDataSource", "TDataSource"}};
  for (const Case& k : cases) {
    BitmapImage image = Image(5, 3, k.Bits);
    AddResource(m, ResourceType::Bitmap, k.Stored, Resource(image));
    int before = LiveGdiObjectCount();
    HBITMAP first = LoadBitmapA(m, k.Asked);
    HBITMAP second = LoadBitmapA(m, k.Asked);
    ASSERT_NE(first, 0u) << k.Asked;
    EXPECT_NE(first, second) << "each load is a new bitmap";
    EXPECT_EQ(LiveGdiObjectCount(), before + 2);
    const BitmapImage* loadedImage = GetBitmapImage(first);
    ASSERT_NE(loadedImage, nullptr);
    EXPECT_EQ(loadedImage->Width, 5);
    EXPECT_EQ(loadedImage->Height, 3);
    EXPECT_EQ(loadedImage->Pixels, image.Pixels) << k.Bits << " bits";
    EXPECT_EQ(GetBitmapImage(second), loadedImage) << "the loads share the picture decoded once";
    DeleteObject(first);
    ASSERT_NE(GetBitmapImage(second), nullptr) << "deleting one bitmap leaves the other its pixels";
    EXPECT_EQ(GetBitmapImage(second)->Pixels, image.Pixels);
    DeleteObject(second);
  }
  AddResource(m, ResourceType::Bitmap, "TTable", Resource(Image(2, 7, 24)));
  HBITMAP replaced = LoadBitmapA(m, "TTable");
  ASSERT_NE(GetBitmapImage(replaced), nullptr);
  EXPECT_EQ(GetBitmapImage(replaced)->Height, 7) << "a resource put anew is decoded anew";
  DeleteObject(replaced);
  AddResource(m, ResourceType::Bitmap, "TBroken", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(LoadBitmapA(m, "TBroken"), 0u);
  EXPECT_EQ(LoadBitmapA(m, "TBroken"), 0u) << "a picture that fails to decode fails every time";
  EXPECT_EQ(LoadBitmapA(m, "TMissing"), 0u);
  EXPECT_EQ(LoadBitmapA(m, nullptr), 0u);
  EXPECT_EQ(LoadBitmapA(0xBAD0000, "TTrovebar"), 0u);
}

TEST_F(Modules, AResourceModuleHoldsTheResourcesAndRawDataReadsBack) {
  HINSTANCE m = Load("quill.bpl");
  HINSTANCE res = AttachResourceModule(m, "quill.enu");
  ASSERT_NE(res, 0u);
  ASSERT_NE(res, m);
  TLibModule* module = LibModuleList();
  while (module && module->Instance != m) module = module->Next;
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->ResInstance, res);
  AddResource(res, ResourceType::Bitmap, "TTROVEBAR", Resource(Image(4, 4, 8)));
  const std::string text = "Collector\r of components";
  AddResource(res, ResourceType::RCData, "DESCRIPTION", std::vector<std::uint8_t>(text.begin(), text.end()));
  HBITMAP glyph = LoadBitmapA(module->ResInstance, "TTrovebar");
  EXPECT_NE(glyph, 0u);
  EXPECT_EQ(LoadBitmapA(m, "TTrovebar"), 0u) << "the resources are in the resource module";
  auto data = FindResourceData(res, ResourceType::RCData, "description");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(std::string(data->begin(), data->end()), text);
  EXPECT_FALSE(FindResourceData(res, ResourceType::Bitmap, "DESCRIPTION").has_value()) << "types are apart";
  DeleteObject(glyph);
}

}  // namespace
