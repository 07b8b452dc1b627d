#pragma once
// The two sides of a form-file driver: a reader that takes a stream apart value by value and a
// writer that puts one together. The binary and text formats each have both; the walks over
// components (component_filer.h), over the value tree (form_value.h) and
// the conversion between formats (form_convert.h) are written once against these.
//
// A stream is a signature, then one object. An object is its header, its properties (a name and
// a value each) and its child objects, each list closed by its end; lists, collections and
// collection items are values that hold more values the same way. A reader says EndOfList when
// whatever it stands in is complete; every Begin has its End.
//
// Strings are internal UTF-8 (code_pages.h) on both sides. Every reading error is an EReadError
// that says what was expected and where (FailAt), every writing error an EWriteError.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_value.h"

// What precedes an object's properties.
struct TFormObjectHeader {
  TFilerFlags Flags;
  std::optional<int> ChildPos;
  TValueType ChildPosType = vaNull;
  std::string_view ClassName;  // views into the reader's input
  std::string_view Name;
};

// What a reader refuses of its own format, told at its place (a line and column, or a byte
// offset): the stream breaks its format's rules, whatever the values would have been used for.
class EStreamError : public EReadError {
 public:
  using EReadError::EReadError;
};

class TAbstractObjectReader {
 public:
  virtual ~TAbstractObjectReader() = default;
  // A reader of its own from the same place on, for looking ahead.
  virtual std::unique_ptr<TAbstractObjectReader> Clone() const = 0;

  // Where the reader stands, as FailAt takes it.
  virtual std::size_t offset() const = 0;
  [[noreturn]] virtual void FailAt(std::size_t offset, std::string_view expected) const = 0;

  virtual void ReadSignature() = 0;
  virtual TFormObjectHeader ReadObjectBegin() = 0;
  // Whether what the reader stands in (properties, children, a list, a collection or an item)
  // has no more entries.
  virtual bool EndOfList() = 0;
  // A property's name; the view lasts until the next name is read.
  virtual std::string_view ReadPropName() = 0;
  virtual void ReadPropertiesEnd() = 0;
  virtual void ReadObjectEnd() = 0;

  // The kind of the next value, without taking it.
  virtual TValueType NextValue() = 0;
  virtual void ReadListBegin() = 0;
  virtual void ReadListEnd() = 0;
  virtual void ReadCollectionBegin() = 0;
  // One collection item: its order if it has one (and the integer kind it had), then its
  // properties follow.
  virtual std::optional<std::int64_t> ReadCollectionItemBegin(TValueType* orderType = nullptr) = 0;
  virtual void ReadCollectionItemEnd() = 0;
  virtual void ReadCollectionEnd() = 0;
  virtual std::int64_t ReadInteger(TValueType& kind) = 0;  // vaInt8 .. vaInt64
  virtual TExtendedBytes ReadExtended() = 0;
  virtual double ReadDouble() = 0;
  virtual float ReadSingle() = 0;
  virtual std::int64_t ReadCurrency() = 0;  // the amount times 10000
  virtual double ReadDate() = 0;
  virtual bool ReadBoolean() = 0;
  // Any string kind into `out` (replacing its content); returns the kind.
  virtual TValueType ReadString(std::string& out) = 0;
  // vaIdent, and the values spelled as identifiers: False, True, nil, Null.
  virtual std::string_view ReadIdent() = 0;
  virtual std::string_view ReadBinary() = 0;
  virtual void ReadSetBegin() = 0;
  // The next element of a set, or empty after the last one (which ends the set).
  virtual std::string_view ReadSetElement() = 0;

  std::int64_t ReadInteger();
  std::string ReadString();
  // A whole value of any kind, into a value that is empty or has been cleared with ClearValue. A
  // value holds at most kMaxValueItems items, so that no value costs more than a bounded multiple
  // of what it takes in the stream.
  void ReadValueInto(TFormValue& value);
  // Reads a whole value as ReadValueInto does, with the same errors at the same places, keeping
  // nothing: a list of any length is checked item by item.
  void VerifyValue();
  TFormValue ReadValue();
  // How many items the list the reader stands at holds, counted up to limit + 1 without reading
  // them, so that a list's room is taken at once. Only a guess where the stream is damaged: the
  // read itself tells the damage.
  virtual std::size_t CountListItems(std::size_t limit) const;
  static void ClearValue(TFormValue& value);
  virtual void SkipValue();
  // The rest of an object whose header has been read: its properties, its children and its end.
  void SkipObject();
};

// A writer's refusal of a name or identifier that its format cannot spell; Expected says what
// would have done, for CopyObject to report at the reader's place.
class ENameNotWritable : public EWriteError {
 public:
  ENameNotWritable(std::string message, std::string expected)
      : EWriteError(std::move(message)), Expected(std::move(expected)) {}
  std::string Expected;
};

class TAbstractObjectWriter {
 public:
  virtual ~TAbstractObjectWriter() = default;
  virtual TCodePage CodePage() const = 0;

  virtual void WriteSignature() = 0;
  // ffChildPos goes by the presence of childPos; childPosType vaNull writes the narrowest kind.
  virtual void WriteObjectBegin(TFilerFlags flags, std::optional<std::int64_t> childPos, std::string_view className,
                                std::string_view name, TValueType childPosType = vaNull) = 0;
  virtual void WritePropertiesEnd() = 0;
  virtual void WriteObjectEnd() = 0;
  virtual void WritePropName(std::string_view name) = 0;

  virtual void WriteListBegin() = 0;
  virtual void WriteListEnd() = 0;
  virtual void WriteCollectionBegin() = 0;
  virtual void WriteCollectionItemBegin(std::optional<std::int64_t> order = std::nullopt,
                                        TValueType orderType = vaNull) = 0;
  virtual void WriteCollectionItemEnd() = 0;
  virtual void WriteCollectionEnd() = 0;
  virtual void WriteInteger(std::int64_t value, TValueType kind) = 0;  // vaInt8..vaInt64, checked
  virtual void WriteExtended(const TExtendedBytes& bytes) = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteSingle(float value) = 0;
  virtual void WriteCurrency(std::int64_t scaledBy10000) = 0;
  virtual void WriteDate(double value) = 0;
  virtual void WriteBoolean(bool value) = 0;
  virtual void WriteNil() = 0;
  virtual void WriteNull() = 0;
  // Exactly that kind; throws when the text does not fit it.
  virtual void WriteString(std::string_view text, TValueType kind) = 0;
  // A vaIdent, whatever it spells.
  virtual void WriteIdent(std::string_view ident) = 0;
  virtual void WriteBinary(std::string_view bytes) = 0;
  virtual void WriteSetBegin() = 0;
  virtual void WriteSetElement(std::string_view element) = 0;  // must not be empty
  virtual void WriteSetEnd() = 0;

  void WriteInteger(std::int64_t value);  // the narrowest kind
  void WriteExtended(long double value);
  // The conventional kind for the text in the writer's code page (StringTypeFor).
  void WriteString(std::string_view text);
  void WriteSet(const std::vector<std::string>& elements);
  // A whole value, of exactly its kind.
  void WriteValue(const TFormValue& value);
};

// Copies one object with everything in it from a reader to a writer: converting between the
// formats is one driver copied into the other. A name or identifier that the writer cannot spell
// fails as the reader's error at its place.
void CopyObject(TAbstractObjectReader& from, TAbstractObjectWriter& to);
// Copies one value, holding no more items than a value read whole may; what the writer refuses
// fails as the writer said it. stringKind, when given, chooses the kind of each string that stands
// alone or in lists (not those in a collection) from its text and its kind as read.
void CopyValue(TAbstractObjectReader& from, TAbstractObjectWriter& to,
               const std::function<TValueType(std::string_view text, TValueType kind)>& stringKind = {});

// The value tree (form_value.h) through the drivers: an object read whole, and written.
void ReadFormObject(TAbstractObjectReader& reader, TFormObject& into);
void WriteFormObject(TAbstractObjectWriter& writer, const TFormObject& object);
