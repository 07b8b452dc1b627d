// Packed form values: every kind made again exactly as it was packed, values one after another
// stepped over and read in turn, and a stream's value written back byte for byte.

#include "platform/classes/packed_values.h"

#include <gtest/gtest.h>

#include "platform/classes/packed_bytes.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using form_test::Bytes;
using form_test::HexOf;

TFormCollectionItem Item(std::optional<std::int64_t> order, TValueType orderType,
                         std::vector<TFormProperty> properties) {
  TFormCollectionItem item;
  item.Order = order;
  item.OrderType = orderType;
  item.Properties = std::move(properties);
  return item;
}

TFormValue Extended(TExtendedBytes bytes) {
  TFormValue v;
  v.Type = vaExtended;
  v.Extended = bytes;
  v.Float = static_cast<double>(ExtendedToLongDouble(bytes));
  return v;
}

// Values of every kind, each as a reader makes it.
std::vector<TFormValue> EveryKind() {
  return {
      TFormValue::FromInteger(0),
      TFormValue::FromInteger(-128),
      TFormValue::FromInteger(250),
      TFormValue::FromInteger(5, vaInt32),  // a kind wider than it needs stays so
      TFormValue::FromInteger(std::numeric_limits<std::int64_t>::min()),
      TFormValue::FromInteger(std::numeric_limits<std::int64_t>::max()),
      TFormValue::FromCurrency(-123456789),
      TFormValue::FromExtended(1.5L),
      Extended({1, 2, 3, 4, 5, 6, 7, 0x80, 0xFF, 0x7F}),  // a NaN with a payload of its own
      TFormValue::FromDouble(-0.0),
      TFormValue::FromSingle(0.1f),
      TFormValue::FromDate(45000.25),
      TFormValue::FromString("", vaString),
      TFormValue::FromString("Caf\xC3\xA9", vaString),  // kept as UTF-8 whatever the code page
      TFormValue::FromString(std::string(300, 'x'), vaLString),
      TFormValue::FromString("\xE4\xB8\xAD", vaWString),
      TFormValue::FromString("\xE4\xB8\xAD", vaUTF8String),
      TFormValue::FromIdent("clBtnFace"),
      TFormValue::FromBinary(std::string("\0\xFF\xFE\x01", 4)),
      TFormValue::FromBoolean(true),
      TFormValue::FromBoolean(false),
      TFormValue::FromNil(),
      TFormValue{},  // vaNull
      TFormValue::FromSet({}),
      TFormValue::FromSet({"fsBold", "fsItalic"}),
      TFormValue::FromList({}),
      TFormValue::FromList({TFormValue::FromString("a", vaString), TFormValue::FromList({TFormValue::FromInteger(1)}),
                            TFormValue::FromList({})}),
      TFormValue::FromCollection({}),
      TFormValue::FromCollection(
          {Item(std::nullopt, vaNull, {}),
           Item(7, vaInt16,
                {{"Caption", TFormValue::FromString("x", vaString)},
                 {"Items", TFormValue::FromCollection({Item(-1, vaNull, {{"Tag", TFormValue::FromInteger(3)}})})}})}),
  };
}

TEST(PackedValues, EveryKindIsMadeAgainAsItWasPacked) {
  const std::vector<TFormValue> values = EveryKind();
  std::string packed;
  TPackedValueWriter writer(packed);
  std::vector<std::size_t> starts;
  for (const TFormValue& v : values) {
    starts.push_back(packed.size());
    writer.WriteValue(v);
  }
  // Read whole, one after another, and each again from where it starts.
  TPackedValueReader reader(packed);
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reader.offset(), starts[i]);
    const TFormValue back = reader.ReadValue();
    EXPECT_EQ(back, values[i]);
    EXPECT_EQ(TPackedValueReader(packed, starts[i]).ReadValue(), values[i]);
    if (values[i].Type == vaExtended) {
      EXPECT_EQ(std::isnan(back.Float), std::isnan(values[i].Float));
    }
  }
  EXPECT_TRUE(reader.AtEnd());
  // Stepped over, landing where the next begins.
  TPackedValueReader skipping(packed);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(skipping.offset(), starts[i]) << i;
    skipping.SkipValue();
  }
  EXPECT_TRUE(skipping.AtEnd());
}

TEST(PackedValues, SmallValuesTakeAFewBytes) {
  const struct {
    TFormValue Value;
    const char* Packed;
  } rows[] = {
      {TFormValue::FromInteger(250), "03 F4 03"},
      {TFormValue::FromInteger(-1), "02 01"},
      {TFormValue::FromString("Go", vaString), "06 02 'Go'"},
      {TFormValue::FromBoolean(true), "09"},
      {TFormValue::FromList({TFormValue::FromString("a", vaString)}), "01 06 01 'a' FF"},
      {TFormValue::FromSet({"b"}), "0B FE 01 'b' FF"},
  };
  for (const auto& row : rows) {
    std::string packed;
    TPackedValueWriter(packed).WriteValue(row.Value);
    EXPECT_EQ(HexOf(packed), HexOf(Bytes(row.Packed))) << row.Packed;
  }
}

// What a binary stream holds, packed from its reader and written back from the packing, is the
// stream's own bytes: nothing is made whole on either way.
TEST(PackedValues, AStreamsValueIsPackedFromItsReaderAndWrittenBackByteForByte) {
  const std::string stream = Bytes(
      "0E"                                                              // a collection
      "01 07 'Caption' 06 02 'Go' 00"                                   // an item without an order
      "03 0C 00 01 05 'Lines' 01 06 01 'a' 0C 03 00 00 00 'bcd' 00 00"  // one of order 12, a 16-bit integer
      "00"                                                              // the collection's end
      "0B 06 'fsBold' 00"                                               // a set
      "05 00 00 00 00 00 00 00 80 FF 3F");                              // an extended
  std::string packed;
  TPackedValueWriter packer(packed);
  BinaryFormReader from(stream);
  for (int i = 0; i < 3; ++i) CopyValue(from, packer);
  EXPECT_TRUE(from.AtEnd());
  std::string written;
  BinaryFormWriter to(written);
  TPackedValueReader reader(packed);
  for (int i = 0; i < 3; ++i) CopyValue(reader, to);
  EXPECT_EQ(HexOf(written), HexOf(stream));
}

TEST(PackedValues, WritingChoosesTheKindsOfStringsAloneAndInListsAndRefusesNullInAList) {
  std::string packed;
  TPackedValueWriter packer(packed);
  packer.WriteValue(TFormValue::FromString("a", vaString));
  packer.WriteValue(TFormValue::FromList({TFormValue::FromString("b", vaString)}));
  packer.WriteValue(
      TFormValue::FromCollection({Item(std::nullopt, vaNull, {{"C", TFormValue::FromString("c", vaString)}})}));
  std::string written;
  BinaryFormWriter to(written);
  TPackedValueReader reader(packed);
  auto wide = [](std::string_view, TValueType) { return vaWString; };
  for (int i = 0; i < 3; ++i) CopyValue(reader, to, wide);
  EXPECT_EQ(HexOf(written), HexOf(Bytes("12 01 00 00 00 61 00"              // alone: as chosen
                                        "01 12 01 00 00 00 62 00 00"        // in a list: as chosen
                                        "0E 01 01 'C' 06 01 'c' 00 00")));  // in a collection: as read

  std::string withNull;
  TPackedValueWriter nullPacker(withNull);
  nullPacker.WriteListBegin();
  nullPacker.WriteNull();
  nullPacker.WriteListEnd();
  TPackedValueReader nullReader(withNull);
  std::string out;
  BinaryFormWriter binary(out);
  EXPECT_THROW(CopyValue(nullReader, binary), EWriteError);
}

// A value is copied to a writer with the writer's refusal as the writer said it; a stream copied
// whole tells it at the reader's place, where the file holds what was refused.
TEST(PackedValues, AWritersRefusalOfAValueIsTheWritersAndOfAStreamTheReaders) {
  std::string packed;
  TPackedValueWriter(packed).WriteIdent("two words");
  TPackedValueReader reader(packed);
  std::string text;
  TextFormWriter to(text);
  try {
    CopyValue(reader, to);
    ADD_FAILURE() << "copied";
  } catch (const EReadError& e) {
    ADD_FAILURE() << "a reader's error: " << e.Message();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "The text form cannot spell the name \"two words\"");
  }
  const std::string stream = Bytes("'TPF0' 06 'TForm1' 02 'F1' 01 'X' 07 09 'two words' 00 00");
  BinaryFormReader from(stream);
  from.ReadSignature();
  std::string out;
  TextFormWriter writer(out);
  try {
    CopyObject(from, writer);
    ADD_FAILURE() << "copied";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("a name that the text form can spell at byte offset 16"), std::string::npos)
        << e.Message();
  }
}

// The bytes a record keeps, in place or in a block, stay the same through copies, moves and an
// assignment from themselves, every byte value included.
TEST(PackedBytes, KeepEveryByteInPlaceOrInABlockThroughCopiesAndMoves) {
  EXPECT_EQ(sizeof(TPackedBytes), 16u);
  for (std::size_t size : {0, 1, 14, 15, 16, 17, 300}) {
    SCOPED_TRACE(size);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(0xFF - i));
    TPackedBytes kept(bytes);
    EXPECT_EQ(kept.View(), bytes);
    TPackedBytes copy(kept);
    TPackedBytes moved(std::move(copy));
    EXPECT_EQ(moved.View(), bytes);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from one holds nothing
    TPackedBytes assigned(std::string_view("old bytes, more than fit in place"));
    assigned = kept;
    EXPECT_EQ(assigned.View(), bytes);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.View(), bytes);
    assigned.Assign(assigned.View().substr(size / 2));
    EXPECT_EQ(assigned.View(), bytes.substr(size / 2)) << "from a part of itself";
    const TPackedBytes& same = kept;
    kept = same;
    EXPECT_EQ(kept.View(), bytes);
  }
}

TEST(PackedValues, ObjectsAreNoValuesAndDamageIsAnError) {
  std::string packed;
  TPackedValueWriter packer(packed);
  EXPECT_THROW(packer.WriteObjectBegin({}, std::nullopt, "TForm", "F", vaNull), EWriteError);
  for (const char* damaged : {"", "03", "06 05 'ab'", "01 06 01 'a'", "63"}) {
    const std::string bytes = Bytes(damaged);
    TPackedValueReader reader(bytes);
    EXPECT_THROW(reader.ReadValue(), EReadError) << damaged;
  }
}

}  // namespace
