#include "platform/classes/form_drivers.h"

#include <algorithm>

std::int64_t TAbstractObjectReader::ReadInteger() {
  TValueType kind;
  return ReadInteger(kind);
}

std::string TAbstractObjectReader::ReadString() {
  std::string s;
  ReadString(s);
  return s;
}

namespace {

// One value into v, each item it holds counted against left. With keep false the items of lists
// and collections are read into one scratch value a level and dropped, so that checking a value
// holds no more than an item a level, whatever its length.
// Counts one more item of a value against what it may still hold.
void CountItem(const TAbstractObjectReader& r, std::size_t& left) {
  if (left == 0)
    r.FailAt(r.offset(), "a value of at most " + std::to_string(kMaxValueItems) +
                             " items (list and collection items, their properties and set elements)");
  --left;
}

void ReadCounted(TAbstractObjectReader& r, TFormValue& v, std::size_t& left, bool keep) {
  auto count = [&] { CountItem(r, left); };
  const std::size_t at = r.offset();
  const TValueType kind = r.NextValue();
  v.Type = kind;
  switch (kind) {
    case vaNull:
    case vaNil: r.ReadIdent(); return;
    case vaFalse:
    case vaTrue: r.ReadBoolean(); return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: v.Integer = r.ReadInteger(v.Type); return;
    case vaCurrency: v.Integer = r.ReadCurrency(); return;
    case vaExtended:
      v.Extended = r.ReadExtended();
      v.Float = static_cast<double>(ExtendedToLongDouble(v.Extended));
      return;
    case vaDouble: v.Float = r.ReadDouble(); return;
    case vaDate: v.Float = r.ReadDate(); return;
    case vaSingle: v.Float = r.ReadSingle(); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: v.Type = r.ReadString(v.Text); return;
    case vaIdent: v.Text = r.ReadIdent(); return;
    case vaBinary: v.Text = r.ReadBinary(); return;
    case vaSet:
      r.ReadSetBegin();
      for (std::string_view e; !(e = r.ReadSetElement()).empty();) {
        count();
        if (keep) v.SetElements.emplace_back(e);
      }
      return;
    case vaList: {
      r.ReadListBegin();
      TFormValue scratch;
      while (!r.EndOfList()) {
        count();
        if (keep) {
          ReadCounted(r, v.Items.emplace_back(), left, true);
        } else {
          TAbstractObjectReader::ClearValue(scratch);
          ReadCounted(r, scratch, left, false);
        }
      }
      r.ReadListEnd();
      return;
    }
    case vaCollection: {
      r.ReadCollectionBegin();
      TFormCollectionItem scratch;
      while (!r.EndOfList()) {
        count();
        TFormCollectionItem& item = keep ? v.Collection.emplace_back() : scratch;
        item.Properties.clear();
        item.Order = r.ReadCollectionItemBegin(&item.OrderType);
        while (!r.EndOfList()) {
          count();
          TFormProperty& p = item.Properties.emplace_back();
          p.Name = r.ReadPropName();
          ReadCounted(r, p.Value, left, keep);
          if (!keep) item.Properties.clear();
        }
        r.ReadCollectionItemEnd();
      }
      r.ReadCollectionEnd();
      return;
    }
  }
  r.FailAt(at, "a value type");
}

}  // namespace

void TAbstractObjectReader::ReadValueInto(TFormValue& v) {
  std::size_t left = kMaxValueItems;
  // A list is counted first, so that its items take their room at once: a vector grown item by
  // item holds up to three times what it needs while it moves.
  if (NextValue() == vaList) {
    const std::size_t count = CountListItems(kMaxValueItems);
    // A list longer than a value may be is told as reading it would tell it, by a walk that
    // keeps none of its items.
    if (count > kMaxValueItems) Clone()->VerifyValue();
    v.Items.clear();
    v.Items.reserve(std::min(count, kMaxValueItems));
  }
  ReadCounted(*this, v, left, true);
}

std::size_t TAbstractObjectReader::CountListItems(std::size_t limit) const {
  std::unique_ptr<TAbstractObjectReader> ahead = Clone();
  std::size_t count = 0;
  try {
    ahead->ReadListBegin();
    for (; count <= limit && !ahead->EndOfList(); ++count) ahead->SkipValue();
  } catch (const EReadError&) {
  }
  return count;
}

void TAbstractObjectReader::VerifyValue() {
  TFormValue scratch;
  std::size_t left = kMaxValueItems;
  ReadCounted(*this, scratch, left, false);
}

TFormValue TAbstractObjectReader::ReadValue() {
  TFormValue v;
  ReadValueInto(v);
  return v;
}

void TAbstractObjectReader::ClearValue(TFormValue& v) {
  v.Type = vaNull;
  v.Text.clear();
  v.SetElements.clear();
  v.Items.clear();
  v.Collection.clear();
}

void TAbstractObjectReader::SkipValue() { VerifyValue(); }

void TAbstractObjectReader::SkipObject() {
  while (!EndOfList()) {
    ReadPropName();
    SkipValue();
  }
  ReadPropertiesEnd();
  while (!EndOfList()) {
    ReadObjectBegin();
    SkipObject();
  }
  ReadObjectEnd();
}

void TAbstractObjectWriter::WriteInteger(std::int64_t value) { WriteInteger(value, IntegerTypeFor(value)); }

void TAbstractObjectWriter::WriteExtended(long double value) { WriteExtended(ExtendedFromLongDouble(value)); }

void TAbstractObjectWriter::WriteString(std::string_view text) { WriteString(text, StringTypeFor(text, CodePage())); }

void TAbstractObjectWriter::WriteSet(const std::vector<std::string>& elements) {
  WriteSetBegin();
  for (const std::string& e : elements) WriteSetElement(e);
  WriteSetEnd();
}

void TAbstractObjectWriter::WriteValue(const TFormValue& v) {
  switch (v.Type) {
    case vaNull: WriteNull(); return;
    case vaNil: WriteNil(); return;
    case vaFalse:
    case vaTrue: WriteBoolean(v.Type == vaTrue); return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: WriteInteger(v.Integer, v.Type); return;
    case vaCurrency: WriteCurrency(v.Integer); return;
    case vaExtended: WriteExtended(v.Extended); return;
    case vaDouble: WriteDouble(v.Float); return;
    case vaDate: WriteDate(v.Float); return;
    case vaSingle: WriteSingle(static_cast<float>(v.Float)); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: WriteString(v.Text, v.Type); return;
    case vaIdent: WriteIdent(v.Text); return;
    case vaBinary: WriteBinary(v.Text); return;
    case vaSet: WriteSet(v.SetElements); return;
    case vaList:
      WriteListBegin();
      for (const TFormValue& item : v.Items) {
        if (item.Type == vaNull) throw EWriteError("A list cannot hold Null: it would end the list");
        WriteValue(item);
      }
      WriteListEnd();
      return;
    case vaCollection:
      WriteCollectionBegin();
      for (const TFormCollectionItem& item : v.Collection) {
        WriteCollectionItemBegin(item.Order, item.OrderType);
        for (const TFormProperty& p : item.Properties) {
          WritePropName(p.Name);
          WriteValue(p.Value);
        }
        WriteCollectionItemEnd();
      }
      WriteCollectionEnd();
      return;
  }
  throw EWriteError("Not a value type: " + std::to_string(static_cast<int>(v.Type)));
}

namespace {

// The copy keeps the reader's place of the object, name or value in hand, so that a writer's
// refusal can be reported where the input holds what was refused.
class Copier {
 public:
  using TStringKind = std::function<TValueType(std::string_view, TValueType)>;
  Copier(TAbstractObjectReader& from, TAbstractObjectWriter& to, const TStringKind* stringKind = nullptr)
      : FFrom(from), FTo(to), FStringKind(stringKind) {}

  void Run(void (Copier::*walk)()) {
    try {
      (this->*walk)();
    } catch (const ENameNotWritable& e) {
      FFrom.FailAt(FAt, e.Expected);
    }
  }

  void Object() {
    FAt = FFrom.offset();
    const TFormObjectHeader h = FFrom.ReadObjectBegin();
    FTo.WriteObjectBegin(h.Flags, h.ChildPos ? std::optional<std::int64_t>(*h.ChildPos) : std::nullopt, h.ClassName,
                         h.Name, h.ChildPosType);
    while (!FFrom.EndOfList()) Property();
    FFrom.ReadPropertiesEnd();
    FTo.WritePropertiesEnd();
    while (!FFrom.EndOfList()) Object();
    FFrom.ReadObjectEnd();
    FTo.WriteObjectEnd();
  }

  // One value, holding no more items than a value read whole may.
  void Value() {
    if (FDepth++ == 0) FLeft = kMaxValueItems;
    Item();
    --FDepth;
  }

 private:
  void Item() {
    FAt = FFrom.offset();
    const TValueType kind = FFrom.NextValue();
    switch (kind) {
      case vaNull:
        FFrom.ReadIdent();
        FTo.WriteNull();
        return;
      case vaNil:
        FFrom.ReadIdent();
        FTo.WriteNil();
        return;
      case vaFalse:
      case vaTrue: FTo.WriteBoolean(FFrom.ReadBoolean()); return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: {
        TValueType size;
        const std::int64_t v = FFrom.ReadInteger(size);
        FTo.WriteInteger(v, size);
        return;
      }
      case vaCurrency: FTo.WriteCurrency(FFrom.ReadCurrency()); return;
      case vaExtended: FTo.WriteExtended(FFrom.ReadExtended()); return;
      case vaDouble: FTo.WriteDouble(FFrom.ReadDouble()); return;
      case vaDate: FTo.WriteDate(FFrom.ReadDate()); return;
      case vaSingle: FTo.WriteSingle(FFrom.ReadSingle()); return;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: {
        const TValueType read = FFrom.ReadString(FText);
        FTo.WriteString(FText, FStringKind && FInCollection == 0 ? (*FStringKind)(FText, read) : read);
        return;
      }
      case vaIdent: FTo.WriteIdent(FFrom.ReadIdent()); return;
      case vaBinary: FTo.WriteBinary(FFrom.ReadBinary()); return;
      case vaSet:
        FFrom.ReadSetBegin();
        FTo.WriteSetBegin();
        for (std::string_view e; !(e = FFrom.ReadSetElement()).empty();) {
          CountItem(FFrom, FLeft);
          FTo.WriteSetElement(e);
        }
        FTo.WriteSetEnd();
        return;
      case vaList:
        FFrom.ReadListBegin();
        FTo.WriteListBegin();
        while (!FFrom.EndOfList()) {
          CountItem(FFrom, FLeft);
          // The binary form ends a list at a Null; the readers of streams never give one there.
          if (FFrom.NextValue() == vaNull) throw EWriteError("A list cannot hold Null: it would end the list");
          Value();
        }
        FFrom.ReadListEnd();
        FTo.WriteListEnd();
        return;
      case vaCollection:
        FFrom.ReadCollectionBegin();
        FTo.WriteCollectionBegin();
        ++FInCollection;
        while (!FFrom.EndOfList()) {
          CountItem(FFrom, FLeft);
          TValueType orderType;
          const std::optional<std::int64_t> order = FFrom.ReadCollectionItemBegin(&orderType);
          FTo.WriteCollectionItemBegin(order, orderType);
          while (!FFrom.EndOfList()) {
            CountItem(FFrom, FLeft);
            Property();
          }
          FFrom.ReadCollectionItemEnd();
          FTo.WriteCollectionItemEnd();
        }
        --FInCollection;
        FFrom.ReadCollectionEnd();
        FTo.WriteCollectionEnd();
        return;
    }
    FFrom.FailAt(FAt, "a value type");
  }

  void Property() {
    FAt = FFrom.offset();
    FTo.WritePropName(FFrom.ReadPropName());
    Value();
  }

  TAbstractObjectReader& FFrom;
  TAbstractObjectWriter& FTo;
  const TStringKind* FStringKind;  // null: every string keeps its kind
  int FInCollection = 0;           // the collections the value being copied stands in
  std::size_t FAt = 0;
  std::string FText;                   // reused for each string value
  int FDepth = 0;                      // of the value being copied, 0 between values
  std::size_t FLeft = kMaxValueItems;  // the items the value being copied may still hold
};

}  // namespace

void CopyObject(TAbstractObjectReader& from, TAbstractObjectWriter& to) { Copier(from, to).Run(&Copier::Object); }

void CopyValue(TAbstractObjectReader& from, TAbstractObjectWriter& to,
               const std::function<TValueType(std::string_view text, TValueType kind)>& stringKind) {
  Copier(from, to, stringKind ? &stringKind : nullptr).Value();
}

void ReadFormObject(TAbstractObjectReader& r, TFormObject& o) {
  const TFormObjectHeader h = r.ReadObjectBegin();
  o.Flags = h.Flags;
  o.ChildPos = h.ChildPos;
  o.ChildPosType = h.ChildPosType;
  o.ClassName = h.ClassName;
  o.Name = h.Name;
  while (!r.EndOfList()) {
    TFormProperty& p = o.Properties.emplace_back();
    p.Name = r.ReadPropName();
    r.ReadValueInto(p.Value);
  }
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) ReadFormObject(r, o.Children.emplace_back());
  r.ReadObjectEnd();
}

void WriteFormObject(TAbstractObjectWriter& w, const TFormObject& o) {
  w.WriteObjectBegin(o.Flags, o.ChildPos ? std::optional<std::int64_t>(*o.ChildPos) : std::nullopt, o.ClassName, o.Name,
                     o.ChildPosType);
  for (const TFormProperty& p : o.Properties) {
    w.WritePropName(p.Name);
    w.WriteValue(p.Value);
  }
  w.WritePropertiesEnd();
  for (const TFormObject& child : o.Children) WriteFormObject(w, child);
  w.WriteObjectEnd();
}
