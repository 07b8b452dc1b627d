// The value model: the kinds chosen for integers and strings, extended floats, equality.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/classes/form_value.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using namespace form_test;

TEST(FormValue, IntegersTakeTheNarrowestKind) {
  const struct {
    std::int64_t Value;
    TValueType Kind;
  } rows[] = {
      {0, vaInt8},
      {127, vaInt8},
      {-128, vaInt8},
      {128, vaInt16},
      {-129, vaInt16},
      {32767, vaInt16},
      {32768, vaInt32},
      {-32769, vaInt32},
      {2147483647, vaInt32},
      {-2147483648LL, vaInt32},
      {2147483648LL, vaInt64},
      {std::numeric_limits<std::int64_t>::min(), vaInt64},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(IntegerTypeFor(row.Value), row.Kind) << row.Value;
    EXPECT_EQ(TFormValue::FromInteger(row.Value).Type, row.Kind) << row.Value;
  }
}

TEST(FormValue, StringsTakeTheConventionalKind) {
  const struct {
    std::string Text;
    TCodePage CodePage;
    TValueType Kind;
  } rows[] = {
      {"", TCodePage::Windows1252, vaString},
      {"OK", TCodePage::Windows1252, vaString},
      {std::string(255, 'x'), TCodePage::Windows1252, vaString},
      {std::string(256, 'x'), TCodePage::Windows1252, vaLString},
      {"Copyright \u00A9 2024", TCodePage::Windows1252, vaString},                  // © is in 1252
      {"Done \u2714", TCodePage::Windows1252, vaUTF8String},                        // mostly ASCII: UTF-8 is shorter
      {"\u041F\u0440\u0438\u0432\u0435\u0442", TCodePage::Windows1252, vaWString},  // as long as UTF-16
      {"\u041F\u0440\u0438\u0432\u0435\u0442", TCodePage::Windows1251, vaString},
      {"\u4E2D\u6587", TCodePage::Windows1252, vaWString},
      {"\u4E2D\u6587", TCodePage::GBK, vaString},
      {"a\xED\xA0\xBD"
       "bcdef",
       TCodePage::UTF8, vaWString},  // a lone surrogate: only UTF-16 holds it
      {"caf\u00E9", TCodePage::UTF8, vaString},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ValueTypeName(StringTypeFor(row.Text, row.CodePage)), ValueTypeName(row.Kind))
        << row.Text.substr(0, 20) << " in " << CodePageName(row.CodePage);
  }
}

TEST(FormValue, ExtendedBytesFollowTheTenByteLayout) {
  const struct {
    long double Value;
    TExtendedBytes Bytes;
  } rows[] = {
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {1.5L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
      {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {100.0L, {0, 0, 0, 0, 0, 0, 0, 0xC8, 0x05, 0x40}},
      {std::numeric_limits<long double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ExtendedFromLongDouble(row.Value), row.Bytes) << static_cast<double>(row.Value);
    EXPECT_EQ(ExtendedToLongDouble(row.Bytes), row.Value) << static_cast<double>(row.Value);
  }
  if (std::numeric_limits<long double>::digits >= 64) {
    // A value that needs all 64 bits of the mantissa, and the smallest denormal, come back exactly.
    for (long double v : {1.0L / 3.0L, std::numeric_limits<long double>::denorm_min(), -std::ldexp(1.0L, 13000)})
      EXPECT_EQ(ExtendedToLongDouble(ExtendedFromLongDouble(v)), v);
  }
  EXPECT_TRUE(std::isnan(ExtendedToLongDouble(ExtendedFromLongDouble(std::nanl("")))));
}

TEST(FormValue, EqualityComparesKindAndExactPayload) {
  EXPECT_EQ(TFormValue::FromInteger(5), TFormValue::FromInteger(5, vaInt8));
  EXPECT_NE(TFormValue::FromInteger(5), TFormValue::FromInteger(5, vaInt16));
  EXPECT_NE(TFormValue::FromString("a", vaString), TFormValue::FromString("a", vaWString));
  EXPECT_NE(TFormValue::FromIdent("True"), TFormValue::FromBoolean(true));
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TFormValue::FromDouble(nan), TFormValue::FromDouble(nan));  // the same bits
  EXPECT_NE(TFormValue::FromDouble(0.0), TFormValue::FromDouble(-0.0));
  EXPECT_NE(TFormValue::FromExtended(1.0L), TFormValue::FromExtended(1.5L));

  TFormCollectionItem item{1, vaInt8, {{"Width", TFormValue::FromInteger(50)}}};
  TFormValue a = TFormValue::FromCollection({item});
  item.Order = 2;
  EXPECT_NE(a, TFormValue::FromCollection({item}));

  TFormObject form = Obj("TForm1", "Form1");
  form.Properties.push_back({"Caption", TFormValue::FromString("Hello")});
  ASSERT_NE(form.Find("Caption"), nullptr);
  EXPECT_EQ(form.Find("Caption")->Text, "Hello");
  EXPECT_EQ(form.Find("Color"), nullptr);
}

// A value's lists cost nothing while empty, but a copy still holds items of its own: changing the
// copy leaves the original as it was, and an emptied list equals one never filled.
TEST(FormValue, ACopyHoldsItsOwnItems) {
  TFormValue list = TFormValue::FromList({TFormValue::FromString("a"), TFormValue::FromSet({"akLeft"})});
  TFormValue copy = list;
  copy.Items[0].Text = "b";
  copy.Items[1].SetElements.push_back("akTop");
  copy.Items.push_back(TFormValue::FromInteger(1));
  EXPECT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(list.Items[0].Text, "a");
  EXPECT_EQ(list.Items[1].SetElements.size(), 1u);
  EXPECT_NE(list, copy);
  copy = list;
  EXPECT_EQ(list, copy);

  TFormValue empty = TFormValue::FromList({});
  TFormValue emptied = TFormValue::FromList({TFormValue::FromInteger(1)});
  emptied.Items.clear();
  EXPECT_EQ(empty, emptied);
  const std::vector<TFormValue>& items = empty.Items;
  EXPECT_TRUE(items.empty());
  TFormValue integer = TFormValue::FromInteger(-5);
  EXPECT_EQ(integer.Integer, -5);
  EXPECT_EQ(TFormValue::FromDouble(0.5).Float, 0.5);
}

}  // namespace
