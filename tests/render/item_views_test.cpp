// The designer's view of the controls whose items their libraries store as binary data: tree
// views with their nodes, list views with their columns and items, check-list boxes with their
// check states; the data kept byte for byte when the form is saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/form_convert.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "render/form_renderer.h"
#include "tests/render/painted_form_test.h"
#include "tests/render/picture_fixtures.h"
#include "tests/render/stored_items_fixtures.h"

namespace {

constexpr std::uint32_t Red = 0xFF0000;

bool Dark(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

class ItemViewsTest : public PaintedFormTest {
 protected:
  // Opens a form file (a .lfm one holds the LCL's classes) and paints it.
  TComponent& Open(const std::string& text, const std::string& name = "form.dfm", bool standIns = false) {
    FormFileOptions options;
    options.UnknownClassesAsStandIns = standIns;
    TComponent& root = OpenFormBytes(*Session, text, options, name);
    Renderer = std::make_unique<FormRenderer>(dynamic_cast<TWinControl&>(root));
    Renderer->PaintAll();
    return root;
  }
  // The pixel at a point of a control's own area (the controls here stand on the form).
  std::uint32_t At(const std::string& control, int x, int y) {
    auto* c = dynamic_cast<TControl*>(Session->Roots().back()->FindComponent(control));
    if (!c) throw std::invalid_argument("no control " + control);
    TPoint p = Renderer->ClientToSurface({c->Left() + x, c->Top() + y});
    return Renderer->Device().PixelAt(p.X, p.Y);
  }
  // The rows of a control between two columns that hold text: each run of rows with a dark pixel,
  // within its border.
  std::vector<std::pair<int, int>> TextBands(const std::string& control, int fromX, int toX, int height) {
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = 2; y < height - 2; ++y) {
      bool dark = false;
      for (int x = fromX; x < toX && !dark; ++x) dark = Dark(At(control, x, y));
      if (dark && !inBand) bands.push_back({y, y});
      if (dark) bands.back().second = y;
      inBand = dark;
    }
    return bands;
  }
  int DarkIn(const std::string& control, const TRect& r) {
    int dark = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) dark += Dark(At(control, x, y));
    return dark;
  }
};

const std::vector<FixtureNode> Fruit = {
    {"Fruit", -1, true, {{"Apple", -1, false, {}}, {"Pear", -1, false, {{"Ripe", -1, false, {}}}}}},
    {"Nuts", -1, false, {}},
};

std::string TreeForm(const std::string& property, const std::string& data, const std::string& more = {}) {
  return "object Form1: TForm1\n"
         "  ClientWidth = 300\n"
         "  ClientHeight = 200\n"
         "  object Tree: TTreeView\n"
         "    Left = 10\n    Top = 10\n    Width = 200\n    Height = 150\n" +
         more + "    " + property + " = {" + Hex(data) + "}\n  end\nend\n";
}

// The other dialect streams no expanded state: its nodes show collapsed, the top-level ones with a
// plus where they have children.
TEST_F(ItemViewsTest, TreeShowsItsTopLevelNodesCollapsedWithButtons) {
  Open(TreeForm("Items.NodeData", WideNodeData(Fruit, 3)));
  const auto bands = TextBands("Tree", 22, 190, 150);
  ASSERT_EQ(bands.size(), 2u) << "Fruit and Nuts";
  const int mid = (bands[0].first + bands[0].second) / 2;
  // The plus of Fruit's button, in the column left of its text; Nuts has no button.
  EXPECT_TRUE(Dark(At("Tree", 12, mid - 2)) || Dark(At("Tree", 12, mid - 1)));
  const int nutsMid = (bands[1].first + bands[1].second) / 2;
  EXPECT_FALSE(Dark(At("Tree", 12, nutsMid)));
  EXPECT_TRUE(Renderer->Warnings().empty());
}

// This dialect streams which nodes are expanded; its Options say that there are no root lines
// and no buttons, so the top level starts at the left edge.
TEST_F(ItemViewsTest, LclTreeShowsItsExpandedNodesIndented) {
  Open(TreeForm("Items.Data", LclNodeData(Fruit, 2),
                "    DefaultItemHeight = 18\n    Options = [tvoShowLines, tvoReadOnly]\n"),
       "form.lfm");
  // Fruit, then Apple and Pear one indent in (Ripe is collapsed), then Nuts.
  const int rowTop[] = {2, 20, 38, 56};
  const int textLeft[] = {4, 23, 23, 4};
  for (int row = 0; row < 4; ++row) {
    EXPECT_GT(DarkIn("Tree", Rect(textLeft[row], rowTop[row], textLeft[row] + 25, rowTop[row] + 18)), 0) << row;
    EXPECT_EQ(DarkIn("Tree", Rect(2, rowTop[row], textLeft[row] - 1, rowTop[row] + 18)), 0) << "no button " << row;
  }
  EXPECT_EQ(DarkIn("Tree", Rect(2, 74, 190, 148)), 0) << "nothing below Nuts";
}

TEST_F(ItemViewsTest, TreeNodesShowTheImagesOfTheTreesList) {
  std::string list = "Li";
  for (std::uint32_t v : {1u, 4u, 4u}) Put32(list, v);
  for (int i = 0; i < 16; ++i) Put32(list, 0xFFFF0000u);  // red, opaque
  std::vector<FixtureNode> nodes = {{"Red", 0, false, {}}, {"None", 5, false, {}}};
  std::string form = TreeForm("Items.Data", LclNodeData(nodes, 2), "    DefaultItemHeight = 18\n    Images = Icons\n");
  form.insert(form.rfind("end\n"),
              "  object Icons: TImageList\n    Width = 4\n    Height = 4\n    Bitmap = {" + Hex(list) + "}\n  end\n");
  Open(form, "form.lfm");
  // Root lines by default: the image one indent in, in the middle of its row.
  EXPECT_EQ(At("Tree", 2 + 19 + 1, 2 + 7 + 1), Red);
  EXPECT_NE(At("Tree", 2 + 19 + 1, 20 + 7 + 1), Red) << "no image at index 5";
}

TEST_F(ItemViewsTest, DamagedNodesAreACrossedBoxWithAWarning) {
  const std::string data = WideNodeData(Fruit, 3);
  Open(TreeForm("Items.NodeData", data.substr(0, 20)));
  EXPECT_EQ(At("Tree", 100, 75), 0xC0C0C0u);  // the cross, on white
  ASSERT_EQ(Renderer->Warnings().size(), 1u);
  EXPECT_EQ(Renderer->Warnings()[0].rfind("Tree.Items.NodeData: ", 0), 0u) << Renderer->Warnings()[0];
}

// What the view reads it only reads: text and binary forms are saved as they were read.
TEST_F(ItemViewsTest, StoredItemsAreSavedByteForByte) {
  struct Case {
    const char* What;
    std::string Text;
    std::string Name;
  };
  const Case cases[] = {
      {"tree, wide nodes", TreeForm("Items.NodeData", WideNodeData(Fruit, 4)), "form.dfm"},
      {"tree, older nodes", TreeForm("Items.Data", OldNodeData(Fruit)), "form.dfm"},
      {"tree, LCL nodes", TreeForm("Items.Data", LclNodeData(Fruit, 2)), "form.lfm"},
      {"list view items", TreeForm("Items.ItemData", WideItemData({{"a", 0, {"b"}}}, 3)), "form.dfm"},
  };
  for (const Case& c : cases) {
    // The text as the writer writes it: long binary values broken into lines.
    const std::string binary = FormTextToBinary(c.Text);
    const std::string text = FormBinaryToText(binary);
    TComponent& fromText = Open(text, c.Name);
    std::string saved = SaveFormBytes(fromText, TFormFormat::Text);
    EXPECT_EQ(saved, text) << c.What;
    Session->Close(&fromText);
    TComponent& fromBinary = Open(binary, c.Name);
    EXPECT_EQ(SaveFormBytes(fromBinary, TFormFormat::Binary), binary) << c.What;
    Session->Close(&fromBinary);
  }
}

std::string ListForm(const std::string& items, const std::string& more) {
  return "object Form1: TForm1\n"
         "  ClientWidth = 300\n"
         "  ClientHeight = 200\n"
         "  object List: TListView\n"
         "    Left = 10\n    Top = 10\n    Width = 250\n    Height = 150\n"
         "    Columns = <\n"
         "      item\n        Caption = 'Name'\n        Width = 100\n      end\n"
         "      item\n        Caption = 'Size'\n        Width = 80\n      end>\n" +
         more + "    Items.ItemData = {" + Hex(items) + "}\n    ViewStyle = vsReport\n  end\nend\n";
}

// Below the column headers, a row an item: its caption in the first column, its sub-item in the
// second; check boxes in front when asked (checked by the item's state), grid lines between.
TEST_F(ItemViewsTest, ReportStyleListShowsItsItemsInItsColumns) {
  const std::vector<FixtureItem> items = {{"Alpha", -1, {"10"}, 1}, {"Beta", -1, {}, 0}};
  Open(ListForm(WideItemData(items, 3), "    Checkboxes = True\n    GridLines = True\n"));
  // The last two runs of text in the first column are Alpha and Beta, below the header.
  const auto captions = TextBands("List", 2 + 20, 2 + 98, 150);
  ASSERT_GE(captions.size(), 3u) << "the header, Alpha and Beta";
  const auto alpha = captions[captions.size() - 2], beta = captions.back();
  const auto sizes = TextBands("List", 2 + 102, 2 + 178, 150);
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [&](auto band) {
    return band.first <= alpha.second && band.second >= alpha.first;
  })) << "Alpha's 10 stands in its row";
  EXPECT_TRUE(std::none_of(sizes.begin(), sizes.end(), [&](auto band) { return band.second >= beta.first; }))
      << "Beta has no sub-item";
  // Alpha's box is checked, Beta's is not.
  const int alphaMid = (alpha.first + alpha.second) / 2, betaMid = (beta.first + beta.second) / 2;
  EXPECT_GT(DarkIn("List", Rect(4 + 3, alphaMid - 4, 4 + 11, alphaMid + 4)), 0);
  EXPECT_EQ(DarkIn("List", Rect(4 + 3, betaMid - 4, 4 + 11, betaMid + 4)), 0);
  // A grid line under the last item, in silver, across the rest of the view.
  int silver = 0;
  for (int y = beta.second; y < 140; ++y) silver += At("List", 200, y) == 0xC0C0C0u;
  EXPECT_GT(silver, 0);
}

TEST_F(ItemViewsTest, LclCheckListBoxShowsItsCheckStates) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  object Checks: TCheckListBox\n"
      "    Left = 10\n    Top = 10\n    Width = 150\n    Height = 100\n"
      "    ItemHeight = 16\n"
      "    Items.Strings = (\n      'Unchecked'\n      'Checked'\n      'Greyed'\n    )\n"
      "    Data = {" +
          Hex(CheckStateData({0, 1, 2})) +
          "}\n"
          "  end\n"
          "end\n",
      "form.lfm");
  // Each box: 13 pixels at the row's left, the tick inside.
  auto tick = [&](int row) { return DarkIn("Checks", Rect(4 + 2, 2 + 16 * row + 3, 4 + 11, 2 + 16 * row + 12)); };
  EXPECT_EQ(tick(0), 0);
  EXPECT_GT(tick(1), 0);
  // A greyed box has its tick in grey on the button face.
  EXPECT_EQ(At("Checks", 4 + 3, 2 + 16 * 2 + 1 + 3), 0xC0C0C0u);
  EXPECT_TRUE(Renderer->Warnings().empty());
}

// This dialect's check group keeps its items' states in Data, the first bit of each checked.
TEST_F(ItemViewsTest, LclCheckGroupShowsItsCheckedItems) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  object Group: TCheckGroup\n"
      "    Left = 10\n    Top = 10\n    Width = 150\n    Height = 100\n"
      "    Caption = 'Group'\n"
      "    Items.Strings = (\n      'First'\n      'Second'\n      'Third'\n    )\n"
      "    Data = {" +
          Hex(CheckStateData({3, 2, 1})) +
          "}\n"
          "  end\n"
          "end\n",
      "form.lfm", true);
  // Left of the items' captions, below the group's: each box's dark inner edge, and the ticks of
  // the checked ones (First and Third).
  std::vector<std::pair<int, int>> bands = TextBands("Group", 8 + 3, 8 + 11, 100);
  std::erase_if(bands, [](auto band) { return band.first < 18; });
  EXPECT_EQ(bands.size(), 3u + 2u);
  EXPECT_TRUE(Renderer->Warnings().empty());
}

}  // namespace
