// The binary driver: exact bytes for every value kind and for objects, the streaming API the
// filer walks, compiled-resource headers, and what malformed streams give.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using namespace form_test;

std::string ValueBytes(const TFormValue& value) {
  std::string out;
  BinaryFormWriter w(out);
  w.WriteValue(value);
  return out;
}

struct ValueRow {
  TFormValue Value;
  std::string Expected;
};

TEST(BinaryForm, WritesAndReadsEveryValueKindExactly) {
  TFormCollectionItem ordered{3, vaNull, {{"Width", TFormValue::FromInteger(50)}}};
  const ValueRow rows[] = {
      {TFormValue::FromInteger(-5), "02 FB"},
      {TFormValue::FromInteger(300), "03 2C 01"},
      {TFormValue::FromInteger(5, vaInt32), "04 05 00 00 00"},
      {TFormValue::FromInteger(std::int64_t{1} << 40), "13 00 00 00 00 00 01 00 00"},
      {TFormValue::FromExtended(1.5L), "05 00 00 00 00 00 00 00 C0 FF 3F"},
      {TFormValue::FromDouble(1.5), "15 00 00 00 00 00 00 F8 3F"},
      {TFormValue::FromSingle(0.5f), "0F 00 00 00 3F"},
      {TFormValue::FromCurrency(15000), "10 98 3A 00 00 00 00 00 00"},
      {TFormValue::FromDate(1.5), "11 00 00 00 00 00 00 F8 3F"},
      {TFormValue::FromString("abc", vaString), "06 03 'abc'"},
      {TFormValue::FromString("caf\u00E9", vaString), "06 04 'caf' E9"},
      {TFormValue::FromString("abc", vaLString), "0C 03 00 00 00 'abc'"},
      {TFormValue::FromString("\u041F\u0440", vaWString), "12 02 00 00 00 1F 04 40 04"},
      {TFormValue::FromString("\U0001F600", vaWString), "12 02 00 00 00 3D D8 00 DE"},
      {TFormValue::FromString("\u00E9", vaUTF8String), "14 02 00 00 00 C3 A9"},
      {TFormValue::FromIdent("clRed"), "07 05 'clRed'"},
      {TFormValue::FromBoolean(false), "08"},
      {TFormValue::FromBoolean(true), "09"},
      {TFormValue::FromNil(), "0D"},
      {TFormValue::FromBinary(Bytes("01 00 FF")), "0A 03 00 00 00 01 00 FF"},
      {TFormValue::FromSet({"akLeft", "akTop"}), "0B 06 'akLeft' 05 'akTop' 00"},
      {TFormValue::FromSet({}), "0B 00"},
      {TFormValue::FromList({TFormValue::FromInteger(1), TFormValue::FromString("a")}), "01 02 01 06 01 'a' 00"},
      {TFormValue::FromList({}), "01 00"},
      {TFormValue::FromCollection({ordered, TFormCollectionItem{}}), "0E 02 03 01 05 'Width' 02 32 00 01 00 00"},
  };
  for (const ValueRow& row : rows) {
    std::string expected = Bytes(row.Expected);
    std::string written = ValueBytes(row.Value);
    EXPECT_EQ(HexOf(written), HexOf(expected)) << ValueTypeName(row.Value.Type);
    BinaryFormReader r(expected);
    TFormValue read = r.ReadValue();
    EXPECT_TRUE(read == row.Value) << row.Expected << " read as " << HexOf(ValueBytes(read));
    EXPECT_TRUE(r.AtEnd()) << row.Expected;
    BinaryFormReader skipper(expected);
    skipper.SkipValue();
    EXPECT_TRUE(skipper.AtEnd()) << row.Expected;
  }
}

TEST(BinaryForm, WritesObjectsWithPrefixesAndChildren) {
  TFormObject form = Obj("TForm1", "Form1");
  form.Properties.push_back({"Caption", TFormValue::FromString("Hi")});
  TFormObject button = Obj("TButton", "Button1");
  button.Flags.Include(ffInherited);
  button.ChildPos = 2;
  TFormObject frame = Obj("TFrame2", "Frame2");
  frame.Flags.Include(ffInline);
  TFormObject unnamed = Obj("TMenuItem", "");
  form.Children = {button, frame, unnamed};

  std::string expected = Bytes(
      "'TPF0' 06 'TForm1' 05 'Form1' 07 'Caption' 06 02 'Hi' 00"
      " F3 02 02 07 'TButton' 07 'Button1' 00 00"
      " F4 07 'TFrame2' 06 'Frame2' 00 00"
      " 09 'TMenuItem' 00 00 00"
      " 00");
  EXPECT_EQ(HexOf(WriteFormObject(form)), HexOf(expected));

  // The reader reports the flag and the integer kind it saw, which is what was written.
  TFormObject read = ReadFormObject(expected);
  EXPECT_TRUE(read.Children[0].Flags.Contains(ffChildPos));
  EXPECT_EQ(read.Children[0].ChildPosType, vaInt8);
  EXPECT_TRUE(read == form);
}

// What the component filer does: walk the stream with the low-level calls.
TEST(BinaryForm, StreamingApiWalksAFormValueByValue) {
  std::string bytes;
  BinaryFormWriter w(bytes);
  w.WriteSignature();
  w.WriteObjectBegin({}, std::nullopt, "TForm1", "Form1");
  w.WritePropName("Lines.Strings");
  w.WriteListBegin();
  for (const char* s : {"one", "\u4E8C"}) w.WriteString(s);
  w.WriteString("three", vaLString);
  w.WriteString("four", vaUTF8String);
  w.WriteListEnd();
  w.WritePropName("Ignored");
  w.WriteBinary("xyz");
  w.WritePropName("Panels");
  w.WriteCollectionBegin();
  w.WriteCollectionItemBegin(7);
  w.WritePropName("Width");
  w.WriteInteger(40);
  w.WriteCollectionItemEnd();
  w.WriteCollectionEnd();
  w.WritePropertiesEnd();
  w.WriteObjectBegin({}, 0, "TPanel", "Panel1");
  w.WritePropertiesEnd();
  w.WriteObjectEnd();
  w.WriteObjectEnd();

  std::vector<std::string> log;
  BinaryFormReader r(bytes);
  r.ReadSignature();
  std::function<void()> readObject = [&] {
    TFormObjectHeader h = r.ReadObjectBegin();
    log.push_back("object " + std::string(h.Name) + ": " + std::string(h.ClassName) +
                  (h.ChildPos ? " [" + std::to_string(*h.ChildPos) + "]" : ""));
    while (!r.EndOfList()) {
      std::string name(r.ReadPropName());
      if (name == "Lines.Strings") {
        r.ReadListBegin();
        while (!r.EndOfList()) log.push_back("line " + r.ReadString());
        r.ReadListEnd();
      } else if (name == "Panels") {
        r.ReadCollectionBegin();
        while (!r.EndOfList()) {
          std::optional<std::int64_t> order = r.ReadCollectionItemBegin();
          log.push_back("item " + std::to_string(order.value_or(-1)));
          while (!r.EndOfList()) {
            std::string prop(r.ReadPropName());
            log.push_back(prop + " = " + std::to_string(r.ReadInteger()));
          }
          r.ReadCollectionItemEnd();
        }
        r.ReadCollectionEnd();
      } else {
        log.push_back("skip " + name);
        r.SkipValue();
      }
    }
    r.ReadPropertiesEnd();
    while (!r.EndOfList()) readObject();
    r.ReadObjectEnd();
    log.push_back("end");
  };
  readObject();
  EXPECT_TRUE(r.AtEnd());
  const std::vector<std::string> expected = {"object Form1: TForm1",
                                             "line one",
                                             "line \u4E8C",
                                             "line three",
                                             "line four",
                                             "skip Ignored",
                                             "item 7",
                                             "Width = 40",
                                             "object Panel1: TPanel [0]",
                                             "end",
                                             "end"};
  EXPECT_EQ(log, expected);
}

TEST(BinaryForm, KeepsACompiledResourceHeaderAndUpdatesItsSize) {
  TFormObject form = Obj("TForm1", "Form1");
  std::string stream = WriteFormObject(form);
  std::string header =
      Bytes("FF 0A 00 'TFORM1' 00 30 10") + std::string(1, static_cast<char>(stream.size())) + std::string(3, '\0');
  std::string file = header + stream;

  TFormObject read = ReadFormObject(file);
  EXPECT_EQ(HexOf(read.ResourceHeader), HexOf(header));
  EXPECT_EQ(HexOf(WriteFormObject(read)), HexOf(file));
  EXPECT_EQ(FormBinaryToText(file), "object Form1: TForm1\r\nend\r\n");

  read.Properties.push_back({"Tag", TFormValue::FromInteger(1)});
  std::string grown = WriteFormObject(read);
  EXPECT_EQ(static_cast<unsigned char>(grown[header.size() - 4]), stream.size() + 6);

  // The name may also be an ordinal.
  std::string ordinal = Bytes("FF 0A 00 FF 01 00 30 10") + header.substr(header.size() - 4) + stream;
  EXPECT_EQ(ReadFormObject(ordinal).Name, "Form1");
}

// The newer IDEs write non-ASCII text as UTF-8 strings (0x14), and an empty wide string (0x12)
// is common: binary to binary keeps every type byte and the resource header; through the text,
// each becomes what the text can say (a #n above 127 is wide, no such character is 8-bit).
TEST(BinaryForm, BinaryToBinaryKeepsEveryTypeByteAndTheResourceHeader) {
  const std::string stream = Bytes(
      "'TPF0' 06 'TForm1' 05 'Form1' 07 'Caption' 14 03 00 00 00 'x' C2 A9 04 'Hint' 12 00 00 00 00 "
      "03 'Tag' 03 05 00 00 00");
  const std::string file = Bytes("FF 0A 00 'TFORM1' 00 30 10") + std::string(1, static_cast<char>(stream.size())) +
                           std::string(3, '\0') + stream;
  for (const std::string& input : {stream, file}) EXPECT_EQ(HexOf(FormBinaryToBinary(input)), HexOf(input));
  EXPECT_EQ(FormBinaryToText(file),
            "object Form1: TForm1\r\n  Caption = 'x'#169\r\n  Hint = ''\r\n  Tag = 5\r\nend\r\n");
  EXPECT_EQ(HexOf(FormTextToBinary(FormBinaryToText(file))),
            HexOf(Bytes("'TPF0' 06 'TForm1' 05 'Form1' 07 'Caption' 12 02 00 00 00 'x' 00 A9 00 04 'Hint' 06 00 "
                        "03 'Tag' 02 05 00 00")));
}

std::string ReadError(const std::string& bytes) {
  try {
    ReadFormObject(bytes);
  } catch (const EReadError& e) {
    // The text conversion walks the same reader and must fail the same way.
    try {
      FormBinaryToText(bytes);
    } catch (const EReadError& e2) {
      if (e2.Message() != e.Message()) return "conversion said: " + e2.Message();
      return e.Message();
    }
    return "conversion did not fail";
  }
  return "no error";
}

TEST(BinaryForm, MalformedStreamsThrowReadErrorsWithTheOffset) {
  std::string deepLists = Bytes("'TPF0' 02 'TA' 01 'A' 01 'X'") + std::string(300, '\x01');
  std::string deepObjects = Bytes("'TPF0'");
  for (int i = 0; i < 300; ++i) deepObjects += Bytes("02 'TA' 00 00");
  const struct {
    std::string Bytes;
    std::string Message;
  } rows[] = {
      {"", "expected the signature \"TPF0\" at byte offset 0 (end of stream)"},
      {Bytes("'TPF1'"), "expected the signature \"TPF0\" at byte offset 0 (found 0x54)"},
      {Bytes("'TPF0'"), "expected a short string at byte offset 4 (end of stream)"},
      {Bytes("'TPF0' 00 00"), "expected a class name at byte offset 4"},
      {Bytes("'TPF0' 10 'TA'"), "expected the bytes of a short string at byte offset 5"},
      {Bytes("'TPF0' 02 'TA' 01 'A'"), "expected an item or the end of the list at byte offset 9 (end of stream)"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' FF"), "expected a value type at byte offset 11 (found 0xFF)"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 04 01 02"), "expected a 32-bit integer at byte offset 12"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 0C FF FF FF FF"),
       "expected a string length within the 0 bytes left at byte offset 12"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 12 00 00 00 40 'ab'"),
       "expected a wide string length within the 2 bytes left at byte offset 12"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 0A 10 00 00 00 01 02"),
       "expected a binary length within the 2 bytes left at byte offset 12"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 01 02 05"), "expected an item or the end of the list at byte offset 14"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 0B 01 'a'"), "expected a short string at byte offset 14 (end of stream)"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 01 'X' 0E 02 01 07"), "expected vaList at byte offset 14 (found 0x07)"},
      {Bytes("'TPF0' 02 'TA' 01 'A' 00"), "expected an item or the end of the list at byte offset 10 (end of stream)"},
      {Bytes("'TPF0' F2 13 00 00 00 00 01 00 00 00 02 'TA' 00 00 00"),
       "expected a child position within the range of int at byte offset 5"},
      {deepLists, "expected nesting of at most 256 levels at byte offset 267"},
      {deepObjects, "expected nesting of at most 256 levels at byte offset 1284"},
      {Bytes("FF 0A 00 'X' 00 30 10 FF 00 00 00 'TPF0'"),
       "expected a resource size within the 4 bytes that follow the header at byte offset 7"},
      {Bytes("FF 0A 00 'X'"), "expected a complete resource header at byte offset 4"},
  };
  for (const auto& row : rows) {
    std::string message = ReadError(row.Bytes);
    EXPECT_NE(message.find(row.Message), std::string::npos)
        << "stream: " << HexOf(row.Bytes).substr(0, 90) << "\n got: " << message << "\n want: " << row.Message;
  }
}

TEST(BinaryForm, WriterRefusesWhatTheFormatCannotHold) {
  std::string out;
  BinaryFormWriter w(out);
  EXPECT_THROW(w.WritePropName(std::string(256, 'a')), EWriteError);
  EXPECT_THROW(w.WriteString("\u041F", vaString), EWriteError);  // not in Windows-1252
  EXPECT_THROW(w.WriteString(std::string(256, 'a'), vaString), EWriteError);
  EXPECT_THROW(w.WriteInteger(300, vaInt8), EWriteError);
  EXPECT_THROW(w.WriteValue(TFormValue::FromList({TFormValue{}})), EWriteError);
  EXPECT_THROW(w.WriteObjectBegin({}, std::nullopt, "", "Name"), EWriteError);
}

TEST(BinaryForm, ReadsStringsOfEveryKindAndFloatsFromIntegers) {
  std::string bytes = Bytes("06 01 E9 0C 01 00 00 00 E9 12 01 00 00 00 E9 00 14 02 00 00 00 C3 A9 02 07");
  BinaryFormReader r(bytes);
  std::string s;
  for (TValueType kind : {vaString, vaLString, vaWString, vaUTF8String}) {
    EXPECT_EQ(r.ReadString(s), kind);
    EXPECT_EQ(s, "\u00E9") << ValueTypeName(kind);
  }
  EXPECT_EQ(r.ReadFloat(), 7.0L);

  std::string cyrillic = Bytes("06 02 CF F0");
  BinaryFormReader r1251(cyrillic, TCodePage::Windows1251);
  EXPECT_EQ(r1251.ReadString(), "\u041F\u0440");
}

}  // namespace
