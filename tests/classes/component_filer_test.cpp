// The filer's walk over components, on a small component of its own: stored defaults, declared
// (defined) properties, and the values remembered from the stream that was read.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/component.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using form_test::Bytes;
using form_test::HexOf;

// Level has the stored default it is constructed with; Span is constructed as 28 with a stored
// default of 27, so it is written while it has the value it was made with. Note is a string and
// OnPing an identifier with the stored default they are made with, '' each; Mode an identifier made
// as and stored unless it is Auto. Marks is a declared list of integers, written while it holds
// any. Every write of Level and every Loaded is logged.
class TGauge : public TComponent {
  TROVIX_CLASS_INFO
 public:
  TGauge(TComponent* owner, std::vector<std::string>& log) : TComponent(owner), FLog(log) {}
  int Level() const { return FLevel; }
  void SetLevel(int value) {
    FLog.push_back(Name() + ".Level=" + std::to_string(value));
    FLevel = value;
  }
  int Span() const { return FSpan; }
  void SetSpan(int value) { FSpan = value; }
  const std::string& Note() const { return FNote; }
  void SetNote(const std::string& value) { FNote = value; }
  const std::string& OnPing() const { return FOnPing; }
  void SetOnPing(const std::string& value) { FOnPing = value; }
  const std::string& Mode() const { return FMode; }
  void SetMode(const std::string& value) { FMode = value; }
  void DefineProperties(TFiler& filer) override {
    filer.DefineProperty(
        "Marks",
        [this](TReader& r) {
          Marks.clear();
          r.ReadListBegin();
          for (int i = 0; i < MarksToRead && !r.EndOfList(); ++i) Marks.push_back(r.ReadInteger());
          if (MarksToRead == kAll) r.ReadListEnd();
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (std::int64_t m : Marks) w.WriteInteger(m);
          w.WriteListEnd();
        },
        !Marks.empty());
  }
  void Loaded() override {
    TComponent::Loaded();
    FLog.push_back(Name() + " loaded");
  }

  static constexpr int kAll = 1 << 30;
  std::vector<std::int64_t> Marks;
  int MarksToRead = kAll;  // fewer leaves the list unfinished

 private:
  std::vector<std::string>& FLog;
  int FLevel = 10;
  int FSpan = 28;
  std::string FNote, FOnPing, FMode = "Auto";
};

const TClassInfo& TGauge::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TGauge", &TComponent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TGauge, int>("Level", &TGauge::Level, &TGauge::SetLevel, 10));
    c.Properties.push_back(IntegerProperty<TGauge, int>("Span", &TGauge::Span, &TGauge::SetSpan, 27));
    auto text = [&c](const char* name, auto get, auto set, bool ident, const char* def) {
      TPropertyInfo& p = c.Properties.emplace_back(StringProperty<TGauge>(name, get, set));
      p.Ident = ident;
      p.TextDefault = def;
    };
    text("Note", &TGauge::Note, &TGauge::SetNote, false, "");
    text("OnPing", &TGauge::OnPing, &TGauge::SetOnPing, true, "");
    text("Mode", &TGauge::Mode, &TGauge::SetMode, true, "Auto");
    return c;
  }();
  return info;
}

struct GaugeForm {
  std::vector<std::string> Log;
  TGauge Root{nullptr, Log};

  TComponentFactory Factory() {
    return [this](const TFormObjectPreview& object, TComponent* owner) -> TComponent* {
      return object.ClassName == "TGauge" ? new TGauge(owner, Log) : nullptr;
    };
  }
  void ReadText(std::string_view text) {
    TextFormReader reader(text);
    reader.ReadSignature();
    ReadComponentStream(reader, {}, Root, Factory());
  }
  void ReadBinary(std::string_view bytes) {
    BinaryFormReader reader(bytes);
    reader.ReadSignature();
    ReadComponentStream(reader, {}, Root, Factory());
  }
  std::string Text() {
    std::string out;
    TextFormWriter writer(out);
    WriteComponentStream(Root, writer);
    writer.Finish();
    return out;
  }
  std::string Binary() {
    std::string out;
    BinaryFormWriter writer(out);
    WriteComponentStream(Root, writer);
    return out;
  }
};

std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* line : lines) s += std::string(line) + "\r\n";
  return s;
}

struct WalkCase {
  const char* Label;
  const char* Read;  // the text read into the root; null for a root made in code
  std::function<void(TGauge&)> Edit;
  std::string Written;
};

TEST(ComponentFilerTest, WritesStoredDefaultsAndWhatTheStreamHeld) {
  const WalkCase cases[] = {
      {"a new component writes what leaves its stored default", nullptr, [](TGauge&) {},
       Lines({"object G: TGauge", "  Span = 28", "end"})},
      {"a value at its stored default is not written", nullptr, [](TGauge& g) { g.SetSpan(27); },
       Lines({"object G: TGauge", "end"})},
      {"a changed value is", nullptr, [](TGauge& g) { g.SetLevel(3); },
       Lines({"object G: TGauge", "  Level = 3", "  Span = 28", "end"})},
      {"a value the stream did not hold is remembered as read and stays out", "object G: TGauge\r\nend\r\n",
       [](TGauge&) {}, Lines({"object G: TGauge", "end"})},
      {"until it changes", "object G: TGauge\r\nend\r\n", [](TGauge& g) { g.SetSpan(30); },
       Lines({"object G: TGauge", "  Span = 30", "end"})},
      {"what the stream held is written back in its place, at its default too",
       "object G: TGauge\r\n  Span = 40\r\n  Level = 10\r\nend\r\n", [](TGauge&) {},
       Lines({"object G: TGauge", "  Span = 40", "  Level = 10", "end"})},
      {"changed there, the new value takes its place", "object G: TGauge\r\n  Span = 40\r\n  Level = 10\r\nend\r\n",
       [](TGauge& g) { g.SetLevel(4); }, Lines({"object G: TGauge", "  Span = 40", "  Level = 4", "end"})},
      {"a property no class declares is kept as it was", "object G: TGauge\r\n  Color = clRed\r\n  Level = 2\r\nend",
       [](TGauge& g) { g.SetLevel(5); }, Lines({"object G: TGauge", "  Color = clRed", "  Level = 5", "end"})},
      {"declared properties are read and written through DefineProperties",
       "object G: TGauge\r\n  Marks = (1 2)\r\nend", [](TGauge& g) { g.Marks.push_back(3); },
       Lines({"object G: TGauge", "  Marks = (", "    1", "    2", "    3)", "end"})},
      {"and left out while they have no data", "object G: TGauge\r\n  Marks = (1 2)\r\nend",
       [](TGauge& g) { g.Marks.clear(); }, Lines({"object G: TGauge", "end"})},
      {"a new one goes after the published properties", nullptr, [](TGauge& g) { g.Marks = {7}; },
       Lines({"object G: TGauge", "  Span = 28", "  Marks = (", "    7)", "end"})},
      {"strings and identifiers at their stored default are not written", nullptr,
       [](TGauge& g) {
         g.SetNote("x");
         g.SetNote("");
       },
       Lines({"object G: TGauge", "  Span = 28", "end"})},
      {"away from it they are, also where the stream did not hold them", "object G: TGauge\r\nend\r\n",
       [](TGauge& g) {
         g.SetNote("hi");
         g.SetOnPing("GPing");
         g.SetMode("Manual");
       },
       Lines({"object G: TGauge", "  Note = 'hi'", "  OnPing = GPing", "  Mode = Manual", "end"})},
      {"an identifier that only changes its letter case is the one the stream left out", "object G: TGauge\r\nend\r\n",
       [](TGauge& g) { g.SetMode("AUTO"); }, Lines({"object G: TGauge", "end"})},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.Label);
    GaugeForm form;
    if (c.Read) form.ReadText(c.Read);
    else form.Root.SetName("G");
    c.Edit(form.Root);
    EXPECT_EQ(form.Text(), c.Written);
  }
}

// Children are written in the order their stream had them, whatever the order of their owner's
// components has become, and the new ones after them in component order; an object read inside
// another that does not own it is written inside it again.
TEST(ComponentFilerTest, ChildrenKeepTheirStreamedOrderAndPlace) {
  const std::string read = Lines({"object G: TGauge", "  object A: TGauge", "  end", "  object B: TGauge", "  end",
                                  "  object C: TGauge", "    object D: TGauge", "    end", "  end", "end"});
  auto moveToEnd = [](TGauge& g, const char* name) {
    TComponent* c = g.FindComponent(name);
    g.RemoveComponent(c);
    g.InsertComponent(c);
  };
  auto add = [](TGauge& g, const char* name) {
    static std::vector<std::string> log;
    auto* n = new TGauge(&g, log);
    n->SetName(name);
    n->SetSpan(27);
  };
  const std::string asRead = read;
  const WalkCase cases[] = {
      {"as read", nullptr, [](TGauge&) {}, asRead},
      {"a child moved to the end of the components", nullptr, [&](TGauge& g) { moveToEnd(g, "A"); }, asRead},
      {"all moved, the nested one too", nullptr,
       [&](TGauge& g) {
         for (const char* name : {"D", "C", "B", "A"}) moveToEnd(g, name);
       },
       asRead},
      {"a new one comes last", nullptr,
       [&](TGauge& g) {
         add(g, "N");
         moveToEnd(g, "B");
       },
       Lines({"object G: TGauge", "  object A: TGauge", "  end", "  object B: TGauge", "  end", "  object C: TGauge",
              "    object D: TGauge", "    end", "  end", "  object N: TGauge", "  end", "end"})},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.Label);
    GaugeForm form;
    form.ReadText(read);
    ASSERT_EQ(form.Root.ComponentCount(), 4);
    c.Edit(form.Root);
    EXPECT_EQ(form.Text(), c.Written);
  }
}

TEST(ComponentFilerTest, UnchangedValuesKeepTheKindTheStreamGaveThem) {
  // Level as a 16-bit integer and the marks' 5 as a 32-bit one, where the narrowest kinds would do.
  const std::string stream = Bytes(
      "'TPF0' 06 'TGauge' 01 'G' 05 'Level' 03 05 00 05 'Marks' 01 04 05 00 00 00 02 06 00 00 "
      "06 'TGauge' 01 'C' 00 00 00");
  GaugeForm form;
  form.ReadBinary(stream);
  EXPECT_EQ(form.Root.Level(), 5);
  EXPECT_EQ(form.Root.Marks, (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(HexOf(form.Binary()), HexOf(stream));
  form.Root.SetLevel(6);
  form.Root.Marks = {5, 7};
  EXPECT_EQ(HexOf(form.Binary()),
            HexOf(Bytes("'TPF0' 06 'TGauge' 01 'G' 05 'Level' 02 06 05 'Marks' 01 02 05 02 07 00 00 "
                        "06 'TGauge' 01 'C' 00 00 00")));
}

TEST(ComponentFilerTest, EveryComponentIsLoadedOnceTheWholeStreamIsRead) {
  GaugeForm form;
  form.ReadText(Lines({"object G: TGauge", "  Level = 1", "  object C: TGauge", "    Level = 2", "  end",
                       "  object D: TGauge", "  end", "end"}));
  EXPECT_EQ(form.Log, (std::vector<std::string>{"G.Level=1", "C.Level=2", "G loaded", "C loaded", "D loaded"}));
  EXPECT_EQ(form.Root.ComponentCount(), 2);
}

TEST(ComponentFilerTest, ADeclaredPropertyMustBeReadWholeAndAsItsKind) {
  const struct {
    const char* Text;
    int MarksToRead;
    const char* Error;
  } cases[] = {
      {"object G: TGauge\r\n  Marks = 5\r\nend", TGauge::kAll, "Invalid property value of G.Marks: expected a list"},
      {"object G: TGauge\r\n  Marks = ('a')\r\nend", TGauge::kAll,
       "Invalid property value of G.Marks: expected an integer"},
      {"object G: TGauge\r\n  Marks = (1 2)\r\nend", 1, "Invalid property value of G.Marks: more than was read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    GaugeForm form;
    form.Root.MarksToRead = c.MarksToRead;
    try {
      form.ReadText(c.Text);
      ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Error);
    }
  }
}

TEST(ComponentFilerTest, TextAndBinaryStreamsReadAlike) {
  const std::string text = Lines({"object G: TGauge", "  Span = 12", "  Marks = (", "    -1", "    300)",
                                  "  object C: TGauge", "    Level = 2", "  end", "end"});
  GaugeForm fromText, fromBinary;
  fromText.ReadText(text);
  fromBinary.ReadBinary(FormTextToBinary(text));
  EXPECT_EQ(fromText.Text(), text);
  EXPECT_EQ(fromBinary.Text(), text);
  EXPECT_EQ(fromBinary.Binary(), FormTextToBinary(text));
}

// The names of what a stream held are kept once for the components whose streams named the same
// properties alike, each keeping its own values; and what the published values were once the
// stream was read is kept once for components that differ only in what their streams said.
TEST(ComponentFilerTest, ComponentsWhoseStreamsNameTheirPropertiesAlikeShareTheNames) {
  const std::string text =
      Lines({"object G: TGauge", "  object A: TGauge", "    Level = 1", "    Marks = (", "      1)", "  end",
             "  object B: TGauge", "    Level = 2", "    Marks = (", "      2", "      3)", "  end",
             "  object C: TGauge", "    Marks = (", "      2", "      3)", "    Level = 2", "  end", "end"});
  GaugeForm form;
  form.ReadText(text);
  auto state = [&](const char* name) { return StreamedStateOf(*form.Root.FindComponent(name)); };
  auto record = [&](const char* name) { return state(name)->Own; };
  ASSERT_NE(record("A").Names, nullptr);
  EXPECT_EQ(record("A").Names, record("B").Names);
  EXPECT_NE(record("B").Names, record("C").Names) << "another order is another list";
  EXPECT_EQ(*record("C").Names, (std::vector<TStreamedName>{{"Marks", true, false}, {"Level", false, false}}));
  ASSERT_NE(state("A")->Baseline, nullptr) << "Span is not what it was made with";
  EXPECT_EQ(state("A")->Baseline, state("B")->Baseline);
  // Note and OnPing stand at their defaults, which covers them; Mode's default is no identifier's.
  EXPECT_EQ(*state("A")->Baseline, (std::vector<TFormProperty>{{"Span", TFormValue::FromInteger(28)},
                                                               {"Mode", TFormValue::FromIdent("Auto")}}));
  const TFormValue marks = TFormValue::FromList({TFormValue::FromInteger(2), TFormValue::FromInteger(3)});
  EXPECT_EQ(StreamedValue(*form.Root.FindComponent("B"), "marks"), marks);
  EXPECT_EQ(StreamedValue(*form.Root.FindComponent("A"), "Level"), TFormValue::FromInteger(1));
  EXPECT_FALSE(StreamedValue(*form.Root.FindComponent("A"), "Span"));
  // Whether the file held a value, its declared ones too, is told by the names alone.
  EXPECT_TRUE(HasStreamedValue(*form.Root.FindComponent("B"), "marks"));
  EXPECT_TRUE(HasStreamedValue(*form.Root.FindComponent("A"), "LEVEL"));
  EXPECT_FALSE(HasStreamedValue(*form.Root.FindComponent("A"), "Span"));
  EXPECT_FALSE(HasStreamedValue(form.Root, "Level"));
  // Of a few names, any one will do; a name of the same length as a streamed one is not it.
  const std::string_view some[] = {"Span", "Lavel", "mArKs"};
  const std::string_view none[] = {"Span", "Lavel", "Markss", "M"};
  EXPECT_TRUE(HasAnyStreamedValue(*form.Root.FindComponent("B"), some));
  EXPECT_FALSE(HasAnyStreamedValue(*form.Root.FindComponent("B"), none));
  EXPECT_EQ(form.Text(), text);
}

// One value holds at most kMaxValueItems items, however few bytes each takes: a binary list of
// a million and more one-byte items is refused where the limit is passed, not built. A published
// property's value is checked against its kind before it is built at all.
TEST(ComponentFilerTest, AValueIsCheckedBeforeItIsBuiltAndHoldsBoundedItems) {
  auto stream = [](const std::string& property) {
    std::string s = "TPF0\x06TGauge\x01G" + std::string(1, static_cast<char>(property.size())) + property + "\x01";
    s += std::string(kMaxValueItems + 1, '\x08');  // vaFalse
    return s + std::string(3, '\0');               // the list's end, the properties' end, the children's end
  };
  const std::size_t past = 4 + 7 + 2 + 6 + 1 + kMaxValueItems;  // the offset of the item past the limit
  const struct {
    std::string Property;
    std::string Error;
  } cases[] = {
      {"Level", "Invalid property value of G.Level: expected an integer, got vaList"},
      {"Marks",
       "expected a value of at most 1048576 items (list and collection items, their properties and set "
       "elements) at byte offset " +
           std::to_string(past)},
      {"Other", "at most 1048576 items"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Property);
    GaugeForm form;
    try {
      form.ReadBinary(stream(c.Property));
      ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Error), std::string::npos) << e.Message();
    }
  }
  try {
    ReadFormObject(stream("Level"));
    ADD_FAILURE() << "read without error";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("at most 1048576 items"), std::string::npos) << e.Message();
  }
}

}  // namespace
