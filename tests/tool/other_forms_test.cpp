// Image lists of other forms: a reference "Other.Icons" finds the form whose root is Other among
// the form files beside the form and in the search folders, and its list's images show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/system/input_file.h"
#include "platform/system/output_file.h"
#include "render/picture_data.h"
#include "tests/tool/temp_folder.h"
#include "tools/trovix/commands.h"
#include "tools/trovix/session_runner.h"

namespace {

constexpr std::uint32_t Red = 0xFFFF0000;

// A form whose tool button shows an image of the list Icons of the data module Shared.
const char* const kForm =
    "object Form1: TForm1\n"
    "  ClientWidth = 200\n  ClientHeight = 100\n"
    "  object Bar: TToolBar\n    Width = 200\n    Height = 26\n    Images = Shared.Icons\n"
    "    object Shown: TToolButton\n      Left = 0\n      Top = 0\n      ImageIndex = 0\n    end\n"
    "  end\n"
    "end\n";

// An image list of the other dialect's raw kind: one 2 by 2 image, all red, as hexadecimal digits.
std::string RedListHex() {
  std::string hex = "4C69";  // "Li"
  auto put = [&](std::uint32_t v) {
    static const char* const digits = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i, v >>= 8) {
      hex += digits[(v >> 4) & 0xF];
      hex += digits[v & 0xF];
    }
  };
  for (std::uint32_t v : {1u, 2u, 2u}) put(v);
  for (int i = 0; i < 4; ++i) put(Red);
  return hex;
}

std::string SharedModule() {
  return "object Shared: TDataModule1\n"
         "  object Panel1: TPanel\n    Width = 10\n    Height = 10\n  end\n"
         "  object Icons: TImageList\n    Width = 2\n    Height = 2\n    Bitmap = {" +
         RedListHex() + "}\n  end\nend\n";
}

class OtherFormsTest : public TempFolderTest {
 protected:
  std::string File(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    WriteOutputFile(path.string(), bytes);
    return path.string();
  }
  // How many pixels of the rendered picture are of that colour (the image's red by default).
  long Pixels(const OpenOptions& options, std::uint32_t argb = Red) {
    std::ostringstream out, err;
    EXPECT_EQ(OpenCommand(options, out, err), ExitDone) << err.str();
    const std::string png = ReadInputFile(options.RenderFile);
    DecodedPicture picture;
    std::string error;
    EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, picture, error)) << error;
    return std::count(picture.Argb.begin(), picture.Argb.end(), argb);
  }
};

TEST_F(OtherFormsTest, ReferencesToAnotherFormsListShowItsImages) {
  OpenOptions options;
  options.FormFile = File(Dir / "main.dfm", kForm);
  options.RenderFile = (Dir / "main.png").string();
  EXPECT_EQ(Pixels(options), 0) << "without the other form, no image";

  // Beside the form, found by its root's name whatever its file is called.
  File(Dir / "datamod.dfm", SharedModule());
  EXPECT_EQ(Pixels(options), 4);

  // In a search folder.
  std::filesystem::remove(Dir / "datamod.dfm");
  File(Dir / "shared" / "common.dfm", SharedModule());
  EXPECT_EQ(Pixels(options), 0);
  options.SearchPaths = {(Dir / "shared").string()};
  EXPECT_EQ(Pixels(options), 4);
}

// A damaged other form names no images: the form is drawn as without it.
TEST_F(OtherFormsTest, DamagedOtherFormIsLeftOut) {
  OpenOptions options;
  options.FormFile = File(Dir / "main.dfm", kForm);
  options.RenderFile = (Dir / "main.png").string();
  File(Dir / "datamod.dfm", SharedModule().substr(0, SharedModule().size() - 20));
  EXPECT_EQ(Pixels(options), 0);
}

// A button linked to an action of another form shows that action's caption, as one linked to an
// action of its own form does.
TEST_F(OtherFormsTest, ButtonLinkedToAnotherFormsActionShowsItsCaption) {
  OpenOptions options;
  options.FormFile = File(Dir / "main.dfm",
                          "object Form1: TForm1\n  ClientWidth = 200\n  ClientHeight = 100\n"
                          "  object Go: TButton\n    Left = 10\n    Top = 10\n    Width = 150\n    Height = 25\n"
                          "    Action = Shared.actGo\n  end\nend\n");
  options.RenderFile = (Dir / "main.png").string();
  const long without = Pixels(options, 0xFF000000u);
  File(Dir / "shared.dfm",
       "object Shared: TDataModule1\n  object Actions: TActionList\n"
       "    object actGo: TAction\n      Caption = 'Go on and on'\n    end\n  end\nend\n");
  EXPECT_GT(Pixels(options, 0xFF000000u), without + 20) << "the caption's text";
}

// A tool button linked to an action of another form shows that action's image.
TEST_F(OtherFormsTest, ToolButtonLinkedToAnotherFormsActionShowsItsImage) {
  OpenOptions options;
  options.FormFile = File(Dir / "main.dfm",
                          "object Form1: TForm1\n  ClientWidth = 200\n  ClientHeight = 100\n"
                          "  object Bar: TToolBar\n    Width = 200\n    Height = 26\n    Images = Shared.Icons\n"
                          "    object Linked: TToolButton\n      Left = 0\n      Top = 0\n"
                          "      Action = Shared.actGo\n    end\n  end\nend\n");
  options.RenderFile = (Dir / "main.png").string();
  std::string module = SharedModule();
  module.insert(module.rfind("end\n"),
                "  object Actions: TActionList\n    object actGo: TAction\n      ImageIndex = 0\n"
                "    end\n  end\n");
  File(Dir / "shared.dfm", module);
  EXPECT_EQ(Pixels(options), 4);
}

}  // namespace
