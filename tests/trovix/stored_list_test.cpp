// The stored list "NVCs" through a small in-memory filer, and the bar's place after reading.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// One value of the in-memory stream: a list marker or a string.
struct Value {
  enum Kind { ListBegin, ListEnd, String, Integer } What = String;
  std::string Text;
  bool operator==(const Value&) const = default;
};

Value S(std::string text) { return {Value::String, std::move(text)}; }
const Value Begin{Value::ListBegin, {}};
const Value End{Value::ListEnd, {}};

using Stream = std::map<std::string, std::vector<Value>>;

class MemoryWriter : public TWriter {
 public:
  void DefineProperty(const std::string& name, TReaderProc, TWriterProc write, bool hasData) override {
    Declared.push_back(name);
    if (!hasData) return;
    FCurrent = &Properties[name];
    write(*this);
    FCurrent = nullptr;
  }
  void WriteListBegin() override { FCurrent->push_back(Begin); }
  void WriteListEnd() override { FCurrent->push_back(End); }
  void WriteString(const std::string& value) override { FCurrent->push_back(S(value)); }
  void WriteInteger(std::int64_t value) override { FCurrent->push_back({Value::Integer, std::to_string(value)}); }
  void WriteBoolean(bool value) override { WriteInteger(value); }
  void WriteIdent(const std::string& value) override { WriteString(value); }

  std::vector<std::string> Declared;
  Stream Properties;

 private:
  std::vector<Value>* FCurrent = nullptr;
};

class MemoryReader : public TReader {
 public:
  explicit MemoryReader(Stream stream) : FStream(std::move(stream)) {}
  void DefineProperty(const std::string& name, TReaderProc read, TWriterProc, bool) override {
    auto it = FStream.find(name);
    if (it == FStream.end()) return;
    FValues = &it->second;
    FPos = 0;
    read(*this);
  }
  void ReadListBegin() override { Expect(Value::ListBegin); }
  bool EndOfList() override { return FPos < FValues->size() && (*FValues)[FPos].What == Value::ListEnd; }
  void ReadListEnd() override { Expect(Value::ListEnd); }
  std::string ReadString() override { return Expect(Value::String).Text; }
  std::int64_t ReadInteger() override { return std::stoll(Expect(Value::Integer).Text); }
  bool ReadBoolean() override { return ReadInteger() != 0; }
  std::string ReadIdent() override { return ReadString(); }

 private:
  const Value& Expect(Value::Kind kind) {
    if (FPos >= FValues->size() || (*FValues)[FPos].What != kind) throw EReadError("Invalid property value");
    return (*FValues)[FPos++];
  }
  Stream FStream;
  std::vector<Value>* FValues = nullptr;
  std::size_t FPos = 0;
};

// Reads a collector the way the form reader does: loading, the stored list, then Loaded.
void ReadInto(TTrovebar& bar, Stream stream) {
  bar.SetComponentState(csLoading, true);
  bar.SetComponentState(csReading, true);
  MemoryReader reader(std::move(stream));
  bar.DefineProperties(reader);
  bar.SetComponentState(csReading, false);
  bar.Loaded();
}

using StoredListTest = DesignedFormTest;

TEST_F(StoredListTest, RecordsAreWrittenAsThreeStringsEachAndReadBackInOrder) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  Add("TTimer", "Timer1");
  Idle();
  RecordOf(*bar, "Table1")->Title = "Customers";

  MemoryWriter writer;
  bar->DefineProperties(writer);
  EXPECT_EQ(writer.Declared, std::vector<std::string>{"NVCs"});
  const std::vector<Value> expected{Begin,       S("Table1"), S("Customers"), S("TTable"),
                                    S("Timer1"), S("Timer1"), S("TTimer"),    End};
  EXPECT_EQ(writer.Properties["NVCs"], expected);

  TTrovebar* copy = AddBar("Trovebar2");
  // The first collector goes with nothing to hand over, as if the form were read anew.
  bar->FreeNVCs();
  delete bar;
  ReadInto(*copy, writer.Properties);
  EXPECT_EQ(RecordNames(*copy), (std::vector<std::string>{"Table1", "Timer1"}));
  EXPECT_EQ(RecordOf(*copy, "Table1")->Title, "Customers");
  EXPECT_EQ(RecordOf(*copy, "Timer1")->ClassName.Text(), "TTimer");
  EXPECT_NE(ButtonOf(*copy, "Table1"), nullptr);
  EXPECT_NE(ButtonOf(*copy, "Timer1"), nullptr);
  EXPECT_NE(ButtonOf(*copy, "Table1"), ButtonOf(*copy, "Timer1"));
}

TEST_F(StoredListTest, CollectorWithoutRecordsWritesNoEntryAndNoEntryGivesNoRecords) {
  TTrovebar* bar = AddBar("Trovebar1");
  MemoryWriter writer;
  bar->DefineProperties(writer);
  EXPECT_EQ(writer.Declared, std::vector<std::string>{"NVCs"});
  EXPECT_TRUE(writer.Properties.empty());

  ReadInto(*bar, {});
  EXPECT_EQ(bar->NVCs().Count(), 0);
}

TEST_F(StoredListTest, ReadingReplacesTheRecordsAndTakesADuplicateOnce) {
  TTrovebar* bar = AddBar("Trovebar1");
  bar->AddComponent("Old1", "Old1", "TTable");
  ReadInto(*bar, {{"NVCs", {Begin, S("Table1"), S("A"), S("TTable"), S("Table1"), S("B"), S("TTable"), End}}});
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});
  EXPECT_EQ(RecordOf(*bar, "Table1")->Title, "A");
}

TEST_F(StoredListTest, OutsideTheDesignerTheListIsReadAndDropped) {
  TForm running(nullptr);
  auto* bar = new TTrovebar(&running);
  int controls = bar->ControlCount();
  MemoryReader reader({{"NVCs", {Begin, S("Table1"), S("Table1"), S("TTable"), End}}});
  bar->DefineProperties(reader);
  EXPECT_EQ(bar->NVCs().Count(), 0);
  EXPECT_EQ(bar->ControlCount(), controls);
}

TEST_F(StoredListTest, TwoStoredListsNamingOneComponentGiveItToTheFirstRead) {
  TTrovebar* first = AddBar("Trovebar1");
  TTrovebar* second = AddBar("Trovebar2");
  Stream stream{{"NVCs", {Begin, S("Table1"), S("Table1"), S("TTable"), End}}};
  ReadInto(*first, stream);
  ReadInto(*second, stream);
  EXPECT_EQ(RecordNames(*first), std::vector<std::string>{"Table1"});
  EXPECT_EQ(second->NVCs().Count(), 0);
  EXPECT_EQ(second->ForeignNames().Items(), std::vector<std::string>{"Table1"});
}

// Each stored list read finds what the collectors hold at that moment, also when what they hold
// changed between two lists.
TEST_F(StoredListTest, EachStoredListReadFindsWhatTheOthersHoldThen) {
  Add("TTable", "Table1");
  auto list = [](std::vector<std::string> names) {
    std::vector<Value> values{Begin};
    for (const std::string& name : names)
      for (const std::string& text : {name, name, std::string("TTable")}) values.push_back(S(text));
    values.push_back(End);
    return Stream{{"NVCs", values}};
  };
  struct Step {
    std::function<void()> Before;
    std::vector<std::string> Stored;
    std::vector<std::string> Records;
    std::vector<std::string> Foreign;
  };
  std::vector<TTrovebar*> bars;
  const Step steps[] = {
      {[] {}, {"Table1", "Timer1"}, {"Table1", "Timer1"}, {}},
      {[] {}, {"Timer1", "Table2"}, {"Table2"}, {"Timer1"}},
      // A name found by its component, ignoring case, is held too.
      {[] {}, {"table1", "Table3"}, {"Table3"}, {"table1"}},
      // A record that went since is free again.
      {[&] { TTrovebarTestAccess::NVCs(*bars[0]).Delete(1); }, {"Timer1", "Table2"}, {"Timer1"}, {"Table2"}},
      // The records of a collector that went were handed over.
      {[&] {
         delete bars[1];
         bars[1] = nullptr;
       },
       {"Table2", "Table4"},
       {"Table4"},
       {"Table2"}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].Before();
    TTrovebar* bar = AddBar("Trovebar" + std::to_string(i + 1));
    bars.push_back(bar);
    ReadInto(*bar, list(steps[i].Stored));
    EXPECT_EQ(RecordNames(*bar), steps[i].Records) << "step " << i;
    EXPECT_EQ(bar->ForeignNames().Items(), steps[i].Foreign) << "step " << i;
  }
}

TEST_F(StoredListTest, BrokenTripleStopsWithTheReadErrorAndKeepsTheCompleteOnes) {
  TTrovebar* bar = AddBar("Trovebar1");
  MemoryReader reader({{"NVCs", {Begin, S("Table1"), S("Table1"), S("TTable"), S("Timer1"), End}}});
  EXPECT_THROW(bar->DefineProperties(reader), EReadError);
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});
}

TEST_F(StoredListTest, TitlesComeBackUnchanged) {
  const std::vector<std::string> titles{"Customer orders", "It's \"quoted\"", "Kunden – Übersicht ÄÖÜ ß",
                                        "日本語",          "  padded  ",      ""};
  TTrovebar* bar = AddBar("Trovebar1");
  for (std::size_t i = 0; i < titles.size(); ++i) bar->AddComponent("C" + std::to_string(i), titles[i], "TTable");
  MemoryWriter writer;
  bar->DefineProperties(writer);
  TTrovebarTestAccess::NVCs(*bar).Clear();
  ReadInto(*bar, writer.Properties);
  ASSERT_EQ(bar->NVCs().Count(), static_cast<int>(titles.size()));
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(bar->NVCs()[static_cast<int>(i)]->Title, titles[i]);
}

TEST_F(StoredListTest, LoadedPutsADockedBarAtItsRetractedPlace) {
  struct Row {
    TAttachSide Side;
    int Width, Height, HiddenBarWidth;
    int Left, Top;
  };
  const Row rows[] = {
      {asLeft, 140, 400, 3, -137, 10},
      {asTop, 600, 55, 3, 10, -52},
      {asTop, 600, 55, 5, 10, -52},
      {asNone, 200, 80, 3, 10, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.Side));
    TearDown();
    SetUp();
    TTrovebar* bar = AddBar("Trovebar1");
    TTrovebarTestAccess::AttachSide(*bar) = row.Side;
    bar->SetHiddenBarWidth(row.HiddenBarWidth);
    bar->SetBounds(10, 10, row.Width, row.Height);
    ReadInto(*bar, {});
    EXPECT_EQ(bar->Left(), row.Left);
    EXPECT_EQ(bar->Top(), row.Top);
  }
}

// The first pass after the stored lists were read ends as it would over records made one by one:
// the records of names that find no component go, the components nobody holds are taken, and
// what another collector holds is barred; whether the records were resolved before it or not.
TEST_F(StoredListTest, FirstPassAfterReadingTakesAndBarsWhatTheRecordsLeave) {
  using Names = std::vector<std::string>;
  struct Bar {
    Names Stored, Records, Foreign;
  };
  struct Row {
    const char* Case;
    bool ResolvedFirst;
    std::vector<Bar> Bars;
  };
  const Row rows[] = {
      {"one collector", false, {{{"Table1", "TABLE1", "Timer1"}, {"Table1", "Timer1", "Query1"}, {}}}},
      {"one collector, a name gone",
       false,
       {{{"Table1", "TABLE1", "Gone1", "Timer1"}, {"Table1", "Timer1", "Query1"}, {}}}},
      {"one collector, resolved", true, {{{"Table1", "TABLE1", "Timer1"}, {"Table1", "Timer1", "Query1"}, {}}}},
      {"a second one read empty",
       false,
       {{{"Timer1"}, {"Timer1", "Table1", "Query1"}, {}}, {{}, {}, {"Table1", "Timer1", "Query1"}}}},
      {"two holding",
       false,
       {{{"Table1", "Gone1"}, {"Table1", "Query1"}, {"Timer1"}},
        {{"Timer1", "table1"}, {"Timer1"}, {"table1", "Query1"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    TearDown();
    SetUp();
    Add("TTable", "Table1");
    Add("TTimer", "Timer1");
    Add("TQuery", "Query1");
    std::vector<TTrovebar*> bars;
    for (const Bar& b : row.Bars) {
      TTrovebar* bar = AddBar("Trovebar" + std::to_string(bars.size() + 1));
      std::vector<Value> values{Begin};
      for (const std::string& name : b.Stored)
        for (const std::string& text : {name, name, std::string("TTable")}) values.push_back(S(text));
      values.push_back(End);
      ReadInto(*bar, {{"NVCs", values}});
      bars.push_back(bar);
    }
    for (TTrovebar* bar : bars) {
      bar->SetComponentState(csLoading, false);
      if (row.ResolvedFirst) bar->ComponentRefUpd();
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
      bars[i]->Collect();
      EXPECT_EQ(RecordNames(*bars[i]), row.Bars[i].Records) << "collector " << i + 1;
      EXPECT_EQ(bars[i]->ForeignNames().Items(), row.Bars[i].Foreign) << "collector " << i + 1;
    }
  }
}

TEST_F(StoredListTest, StoredRecordOfAComponentNoCollectorMayHoldIsDroppedWhenResolved) {
  TTrovebar* bar = AddBar("Trovebar1");
  (new TTestControl(Form, TestClass("TButton")))->SetName("Button1");
  Add("TTable", "Table1");
  Add("TStringField", "Table1Name");
  ReadInto(*bar, {{"NVCs",
                   {Begin, S("Button1"), S("Button1"), S("TButton"), S("Trovebar1"), S("Trovebar1"), S("TTrovebar"),
                    S("Table1Name"), S("Table1Name"), S("TStringField"), S("Table1"), S("Table1"), S("TTable"), End}}});
  ASSERT_EQ(bar->NVCs().Count(), 4) << "the list itself takes any name";
  bar->SetComponentState(csLoading, false);
  bar->ComponentRefUpd();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});

  EXPECT_FALSE(TTrovebarTestAccess::MayHold(*bar, bar));
  EXPECT_FALSE(TTrovebarTestAccess::MayHold(*bar, Form->FindComponent("Button1")));
  EXPECT_FALSE(TTrovebarTestAccess::MayHold(*bar, nullptr));
  EXPECT_TRUE(TTrovebarTestAccess::MayHold(*bar, Form->FindComponent("Table1")));
}

}  // namespace
