// The refresh: resolving and dropping records, renames, glyphs, captions and the button grid;
// the button height rule, the palette lookup, the appearance writers and the bar's face.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/bmp.h"
#include "tests/trovix/fixture.h"

namespace {

std::vector<std::uint8_t> BitmapResource(int width, int height) {
  BitmapImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.assign(static_cast<std::size_t>(width * height), 0xFFC0C0C0u);
  std::vector<std::uint8_t> file = EncodeBmp(image);
  return {file.begin() + 14, file.end()};  // resources carry no file header
}

// Records every drawing call, so that a test can compare what Paint drew with what it should.
class RecordingDevice final : public DeviceContext {
 public:
  void FillRect(const TRect& r, std::uint32_t rgb) override {
    Calls.push_back("fill " + Text(r) + " " + std::to_string(rgb));
  }
  void Line(int x1, int y1, int x2, int y2, std::uint32_t rgb) override {
    Calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                    std::to_string(y2) + " " + std::to_string(rgb));
  }
  void Text(int, int, const std::string&, const FontSpec&, std::uint32_t, const TRect&) override {}
  TPoint TextExtent(const std::string&, const FontSpec&) override { return {}; }
  void DrawImage(int, int, const BitmapImage&, bool, std::uint32_t) override {}
  void PushClip(const TRect&) override {}
  void PopClip() override {}
  std::vector<std::string> Calls;

 private:
  static std::string Text(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
  }
};

}  // namespace

class RefreshLayoutTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Bar = AddBar("Trovebar1");
  }
  void TearDown() override {
    DesignedFormTest::TearDown();
    for (HINSTANCE m : Modules) UnloadModule(m);
  }
  // A component and the bar's record of it, not yet resolved.
  TComponent* Collected(const std::string& cls, const std::string& name) {
    TComponent* c = Add(cls, name);
    Bar->AddComponent(name, name, cls);
    return c;
  }
  void CollectTimers(int count) {
    for (int i = 1; i <= count; ++i) Collected("TTimer", "Timer" + std::to_string(i));
  }
  HINSTANCE PaletteModule(const std::vector<std::pair<std::string, int>>& bitmaps) {
    HINSTANCE m = LoadModule("palette" + std::to_string(Modules.size()) + ".bpl");
    Modules.push_back(m);
    for (const auto& [name, size] : bitmaps) {
      std::vector<std::uint8_t> bytes = BitmapResource(size, size);
      AddResource(m, ResourceType::Bitmap, name, bytes);
    }
    return m;
  }
  std::vector<TPoint> Places() const {
    std::vector<TPoint> places;
    for (const auto& record : Bar->NVCs()) places.push_back({record->Button->Left(), record->Button->Top()});
    return places;
  }
  TSpeedButton& Button(int index) { return *Bar->NVCs()[index]->Button; }

  TTrovebar* Bar = nullptr;
  std::vector<HINSTANCE> Modules;
};

TEST_F(RefreshLayoutTest, LeftBarFillsColumnsDownThenAcross) {
  Form->SetClientSize(640, 200);
  CollectTimers(7);
  Bar->SetAttachSide(asLeft);
  std::vector<TPoint> expected{{2, 2}, {2, 30}, {2, 58}, {2, 86}, {2, 114}, {2, 142}, {132, 2}};
  EXPECT_EQ(Places(), expected);
  for (const auto& record : Bar->NVCs()) {
    EXPECT_EQ(record->Button->Width(), 130);
    EXPECT_EQ(record->Button->Height(), 28);
  }
}

TEST_F(RefreshLayoutTest, RowsWrapWhereTheNextButtonWouldPassTheWidth) {
  struct Row {
    TAttachSide Side;
    int Width;  // the form's client width, or the free bar's own width
    std::vector<TPoint> Expected;
  };
  const Row rows[] = {
      {asTop, 400, {{2, 2}, {132, 2}, {262, 2}, {2, 30}}},
      {asTop, 391, {{2, 2}, {132, 2}, {2, 30}, {132, 30}}},
      {asTop, 392, {{2, 2}, {132, 2}, {262, 2}, {2, 30}}},  // 262 + 130 = 392: equal sides stay in the row
      {asNone, 300, {{2, 2}, {132, 2}, {2, 30}, {132, 30}}},
  };
  CollectTimers(4);
  for (const Row& row : rows) {
    Form->SetClientSize(row.Side == asTop ? row.Width : 800, 300);
    Bar->SetAttachSide(row.Side);
    if (row.Side == asNone) Bar->SetBounds(0, 0, row.Width, 100);
    Bar->ComponentRefUpd();
    EXPECT_EQ(Places(), row.Expected) << "width " << row.Width;
  }
}

TEST_F(RefreshLayoutTest, ARefreshAfterAChangeLaysTheBarOutAsAFirstRefreshWould) {
  // A refresh may go on from where the last one stopped; whatever changed since, every button
  // ends where a walk over all records puts it, with its caption.
  Form->SetClientSize(400, 300);
  CollectTimers(4);
  Bar->ComponentRefUpd();
  auto grid = [&](int count) {
    const int perRow = std::max(1, (Form->ClientWidth() - 2) / Bar->ButtonWidth());
    std::vector<TPoint> places;
    for (int i = 0; i < count; ++i)
      places.push_back({2 + i % perRow * Bar->ButtonWidth(), 2 + i / perRow * Bar->ButtonHeight()});
    return places;
  };
  struct Step {
    const char* What;
    std::function<void()> Change;
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"records added", [&] { Collected("TTimer", "Timer5"), Collected("TTimer", "Timer6"); }},
      {"the form narrowed", [&] { Form->SetClientSize(300, 300); }},
      {"the buttons widened", [&] { Bar->SetButtonWidth(140); }},
      {"a record dropped", [&] { delete Form->FindComponent("Timer2"); }},
      {"a component renamed", [&] { Form->FindComponent("Timer3")->SetName("Tick3"); }},
      {"a title changed", [&] { TTrovebarTestAccess::NVCs(*Bar)[0]->Title = "First"; }},
      {"more records", [&] { Collected("TTimer", "Timer7"); }},
  };
  for (const Step& step : steps) {
    step.Change();
    Bar->ComponentRefUpd();
    EXPECT_EQ(Places(), grid(Bar->NVCs().Count())) << step.What;
    for (const auto& record : Bar->NVCs()) EXPECT_EQ(record->Button->Caption(), record->Title) << step.What;
  }
  EXPECT_EQ(RecordNames(*Bar), (std::vector<std::string>{"Timer1", "Tick3", "Timer4", "Timer5", "Timer6", "Timer7"}));
  EXPECT_EQ(Button(0).Caption(), "First");
  EXPECT_EQ(Button(1).Caption(), "Tick3");
}

TEST_F(RefreshLayoutTest, LeftBarOnAShortFormStartsAColumnPerButton) {
  Form->SetClientSize(640, 40);
  CollectTimers(3);
  Bar->SetAttachSide(asLeft);
  std::vector<TPoint> expected{{2, 2}, {132, 2}, {262, 2}};
  EXPECT_EQ(Places(), expected);
}

TEST_F(RefreshLayoutTest, RecordsWithoutAComponentAreDroppedAndTheRestMoveUp) {
  Collected("TTimer", "Timer1");
  Bar->AddComponent("Ghost", "Ghost", "TTable");  // a stored name no component bears
  Collected("TTimer", "Timer2");
  Bar->AddComponent(Bar->Name(), Bar->Name(), "TTrovebar");  // never the collector itself
  Collected("TStringField", "Field1");                       // nor what the collection rule refuses
  Bar->ComponentRefUpd();
  ASSERT_EQ(Bar->NVCs().Count(), 2);
  EXPECT_EQ(Bar->NVCs()[0]->Name, "Timer1");
  EXPECT_EQ(Bar->NVCs()[1]->Name, "Timer2");
  EXPECT_EQ(Bar->NVCs()[1]->Component, Form->FindComponent("Timer2"));
  std::vector<TPoint> expected{{2, 2}, {132, 2}};
  EXPECT_EQ(Places(), expected) << "the second record takes over the dropped one's cell";
}

TEST_F(RefreshLayoutTest, EmptyListRefreshChangesNothing) {
  Bar->ComponentRefUpd();
  EXPECT_EQ(Bar->NVCs().Count(), 0);
}

TEST_F(RefreshLayoutTest, RenamesFollowTheComponentAndATitleOnlyWhileItShowedTheName) {
  struct Case {
    std::string Title;
    std::string NewName;
    std::string ExpectedTitle;
  };
  const Case cases[] = {
      {"Timer1", "Clock", "Clock"},
      {"Ticks", "Clock", "Ticks"},
      {"Timer1", "TIMER1", "TIMER1"},  // a change of letter case is a rename too
  };
  for (const Case& c : cases) {
    TComponent* timer = Add("TTimer", "Timer1");
    Bar->AddComponent("Timer1", c.Title, "TTimer");
    Bar->ComponentRefUpd();
    timer->SetName(c.NewName);
    Bar->ComponentRefUpd();
    ASSERT_EQ(Bar->NVCs().Count(), 1);
    const TNVC& record = *Bar->NVCs()[0];
    EXPECT_EQ(record.Name, c.NewName);
    EXPECT_EQ(record.Title, c.ExpectedTitle) << c.Title << " -> " << c.NewName;
    EXPECT_EQ(record.Button->Caption(), c.ExpectedTitle);
    delete timer;
    Bar->FreeNVCs();
  }
}

TEST_F(RefreshLayoutTest, CaptionsFollowShowTitles) {
  Collected("TTimer", "Timer1");
  Bar->ComponentRefUpd();
  EXPECT_EQ(Button(0).Caption(), "Timer1");
  Bar->SetShowTitles(false);
  EXPECT_EQ(Button(0).Caption(), "");
  Bar->ComponentRefUpd();
  EXPECT_EQ(Button(0).Caption(), "") << "the refresh keeps titles hidden";
  Bar->SetShowTitles(true);
  EXPECT_EQ(Button(0).Caption(), "Timer1");
}

TEST_F(RefreshLayoutTest, PaletteBitmapComesFromTheNearestClassAndTheFirstModuleThatHasIt) {
  PaletteModule({{"TDataSet", 5}, {"TTimer", 3}});
  PaletteModule({{"TTimer", 7}, {"TTable", 9}});
  HINSTANCE language = AttachResourceModule(PaletteModule({}), "palette.de");
  std::vector<std::uint8_t> dialog = BitmapResource(11, 11);
  AddResource(language, ResourceType::Bitmap, "TOpenDialog", dialog);

  struct Case {
    std::string Class;
    int ExpectedSize;  // 0: no bitmap
  };
  const Case cases[] = {
      {"TTimer", 3},        // the first module in the list wins
      {"TTable", 9},        // its own bitmap before its ancestors'
      {"TQuery", 5},        // no bitmap of its own: the nearest ancestor's
      {"TOpenDialog", 11},  // from the module's language resources
      {"TDataSource", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    TComponent* component = Add(c.Class, "Component" + std::to_string(++n));
    HBITMAP first = Bar->GetPaletteBitmap(component);
    const BitmapImage* image = GetBitmapImage(first);
    EXPECT_EQ(image ? image->Width : 0, c.ExpectedSize) << c.Class;
    if (!first) continue;
    HBITMAP second = Bar->GetPaletteBitmap(component);
    EXPECT_NE(second, first) << "every call loads a bitmap of its own";
    DeleteObject(first);
    DeleteObject(second);
  }
  EXPECT_EQ(Bar->GetPaletteBitmap(nullptr), 0u);
}

TEST_F(RefreshLayoutTest, GlyphsLoadOnceAndShowPictureEmptiesAndReloadsThem) {
  PaletteModule({{"TTimer", 3}});
  const int liveBefore = LiveGdiObjectCount();
  Collected("TTimer", "Timer1");
  Collected("TDataSource", "DataSource1");  // has no picture anywhere
  Bar->ComponentRefUpd();
  HBITMAP loaded = Button(0).Glyph()->Handle();
  EXPECT_NE(loaded, 0u);
  EXPECT_EQ(Button(1).Glyph()->Handle(), 0u);

  const std::uint64_t loads = LoadBitmapCallCount();
  Bar->ComponentRefUpd();
  EXPECT_EQ(Button(0).Glyph()->Handle(), loaded) << "a glyph once found is kept";
  EXPECT_GT(LoadBitmapCallCount(), loads) << "an empty glyph is looked up again";

  Bar->SetShowPicture(false);
  EXPECT_EQ(Button(0).Glyph()->Handle(), 0u);
  EXPECT_EQ(LiveGdiObjectCount(), liveBefore) << "the old bitmap is deleted";
  EXPECT_EQ(Bar->ButtonHeight(), 20);
  Bar->SetShowPicture(true);
  EXPECT_NE(Button(0).Glyph()->Handle(), 0u);
  EXPECT_NE(Button(0).Glyph()->Handle(), loaded) << "loaded anew";
  EXPECT_EQ(LiveGdiObjectCount(), liveBefore + 1);
  EXPECT_EQ(Bar->ButtonHeight(), 28);
}

TEST_F(RefreshLayoutTest, ARecordWithoutItsComponentGetsItsGlyphFromTheFirstRefreshThatResolvesIt) {
  PaletteModule({{"TTimer", 3}});
  Bar->SetShowPicture(false);
  Bar->SetButtonHeight(28);  // so that turning the picture on needs no refresh
  Collected("TTimer", "Timer1");
  Bar->SetShowPicture(true);
  ASSERT_EQ(Bar->NVCs()[0]->Component, nullptr);
  EXPECT_EQ(Button(0).Glyph()->Handle(), 0u) << "not resolved yet";
  Bar->ComponentRefUpd();
  EXPECT_NE(Button(0).Glyph()->Handle(), 0u);
}

TEST_F(RefreshLayoutTest, ButtonHeightFollowsShowPictureAndLayout) {
  struct Case {
    bool ShowPicture;
    TButtonLayout Layout;
    int Expected;
  };
  const Case cases[] = {
      {false, blGlyphLeft, 20}, {false, blGlyphRight, 20}, {false, blGlyphTop, 20}, {false, blGlyphBottom, 20},
      {true, blGlyphLeft, 28},  {true, blGlyphRight, 28},  {true, blGlyphTop, 46},  {true, blGlyphBottom, 46},
  };
  Collected("TTimer", "Timer1");
  for (const Case& c : cases) {
    Bar->SetShowPicture(c.ShowPicture);
    Bar->SetButtonLayout(c.Layout);
    EXPECT_EQ(Bar->GetButtonHeight(), c.Expected);
    EXPECT_EQ(Bar->ButtonHeight(), c.Expected) << c.ShowPicture << " " << static_cast<int>(c.Layout);
    EXPECT_EQ(Button(0).Height(), c.Expected);
    EXPECT_EQ(Button(0).Layout(), c.Layout);
  }
}

TEST_F(RefreshLayoutTest, WritersDoNothingForTheCurrentValue) {
  Collected("TTimer", "Timer1");
  Bar->ComponentRefUpd();
  RecordingDevice device;
  Bar->Canvas().SetDevice(&device, {0, 0}, Rect(0, 0, 1000, 1000));
  // Moved by hand: only a refresh puts the button back.
  Button(0).SetBounds(50, 50, 10, 10);
  Button(0).SetMargin(7);
  Button(0).SetSpacing(7);

  Bar->SetButtonWidth(130);
  Bar->SetButtonHeight(28);
  Bar->SetButtonLayout(blGlyphRight);  // 28 to 28
  Bar->SetMargin(2);
  Bar->SetSpacing(2);
  Bar->SetShowPicture(true);
  Bar->SetShowTitles(true);
  EXPECT_EQ(Button(0).Left(), 50) << "no refresh";
  EXPECT_EQ(Button(0).Margin(), 7);
  EXPECT_EQ(Button(0).Spacing(), 7);
  EXPECT_TRUE(device.Calls.empty()) << "no repaint";

  Bar->SetMargin(4);
  Bar->SetSpacing(5);
  EXPECT_EQ(Button(0).Margin(), 4);
  EXPECT_EQ(Button(0).Spacing(), 5);
  Bar->SetButtonWidth(100);
  EXPECT_EQ(Button(0).Left(), 2) << "refreshed";
  EXPECT_EQ(Button(0).Width(), 100);
  EXPECT_FALSE(device.Calls.empty()) << "repainted at once";
  Bar->Canvas().ClearDevice();
}

TEST_F(RefreshLayoutTest, PaintFillsTheFaceAndDrawsBothEdgesOnTheSameRectangle) {
  Bar->SetBounds(0, 0, 200, 60);
  Bar->Font()->SetName("Arial");
  RecordingDevice device;
  TCanvas target;
  target.SetDevice(&device, {0, 0}, Rect(0, 0, 1000, 1000));
  Bar->PaintTo(target);

  RecordingDevice expected;
  TRect face = Rect(0, 0, 200, 60);
  expected.FillRect(face, ColorToRGB(clBtnFace));
  TRect first = face, second = face;
  DrawEdge(&expected, first, BDR_RAISEDINNER, BF_TOPLEFT);
  DrawEdge(&expected, second, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  EXPECT_EQ(device.Calls, expected.Calls);

  Bar->Canvas().SetDevice(&device, {0, 0}, Rect(0, 0, 1000, 1000));
  Bar->SetButtonWidth(90);  // paints on the bar's own canvas
  EXPECT_EQ(Bar->Canvas().Font().Name(), "Arial") << "the canvas takes the bar's font";
  Bar->Canvas().ClearDevice();
}

TEST_F(RefreshLayoutTest, WindowHasNoBorderStyle) {
  EXPECT_EQ(WindowSystem::Current().StyleOf(Bar->Handle()) & WS_BORDER, 0u);
}
