#pragma once
// The form filer's walk over components: reading them from a reader driver and writing them to a
// writer driver (form_drivers.h); the drivers only handle the format.
//
// Reading keeps, for every component, what its stream said (TStreamedState): every property in
// stream order, its object flags and the order of its children; the values are made whole again
// only where they are asked for. Writing goes by that record, so an unchanged component writes
// exactly what was read — also the properties no class models — and a changed one writes its
// current values in the places the stream had them. Published properties come first, then defined
// ones, for what the stream did not hold.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/form_value.h"
#include "platform/classes/packed_bytes.h"

class TAbstractObjectReader;
class TAbstractObjectWriter;

// A property of a stream as read: its name, and how its value was taken.
struct TStreamedName {
  std::string Name;
  bool Defined = false;  // read through DefineProperties
  // A value that did not fit its published property, kept as the stream had it (see TReadOptions).
  bool Raw = false;
  friend bool operator==(const TStreamedName&, const TStreamedName&) = default;
};

// What one stream held of a component's properties, in stream order: their names, one list for
// all the components of a read whose streams named the same properties alike (most of a form's
// buttons do), and their values packed one after another (packed_values.h); the few values of a
// timer fit in place.
struct TStreamedRecord {
  std::shared_ptr<const std::vector<TStreamedName>> Names;  // null for none
  TPackedBytes Values;
  std::size_t size() const { return Names ? Names->size() : 0; }
};

struct TStreamedState {
  TStreamedRecord Own;
  TCompactList<std::uint64_t> ChildOrder;  // serials of the children, as streamed
  // Every published value as it stood once the whole stream was read (before Loaded): what
  // has not changed since is written as the stream had it, or not at all. Components whose
  // values stood alike share one (most of a form's buttons do); null when there is none.
  std::shared_ptr<const std::vector<TFormProperty>> Baseline;
  // Its position among its parent's children ([n]) as its stream gave it, if it gave one.
  std::optional<int> ChildPos() const { return HasChildPos ? std::optional<int>(ChildPosition) : std::nullopt; }
  void SetChildPos(std::optional<int> pos) {
    HasChildPos = pos.has_value();
    ChildPosition = pos.value_or(0);
  }
  // The small fields stand together: a form holds a great many of these.
  int ChildPosition = 0;
  bool HasChildPos = false;
  TValueType ChildPosType = vaNull;
  TFilerFlags Flags;
  // An inherited component that the inheriting stream did not name: it is written, as inherited,
  // only when something of it (or of what it holds) differs from its ancestor.
  bool Omitted = false;

  // The serial of the object this one stood in, when its class does not nest by itself (a
  // stand-in's) or it is owned by another than its root; 0 for none.
  std::uint64_t StreamedParent() const { return FRare ? FRare->StreamedParent : 0; }
  void SetStreamedParent(std::uint64_t serial) {
    if (serial || FRare) Rare().StreamedParent = serial;
  }
  // Of a root read from a compiled resource: its header; null for none.
  const std::string* ResourceHeader() const {
    return FRare && !FRare->ResourceHeader.empty() ? &FRare->ResourceHeader : nullptr;
  }
  void SetResourceHeader(std::string_view header) {
    if (!header.empty() || FRare) Rare().ResourceHeader = header;
  }
  // Of a component that comes from an ancestor's stream (an ancestor form's or an inline frame's
  // own file): what those streams held of it, the newest first. Own holds only what the
  // inheriting stream said of it; these are not written, but still answer ReadPropertyValue.
  const std::vector<TStreamedRecord>& Ancestors() const {
    static const std::vector<TStreamedRecord> none;
    return FRare ? FRare->Ancestors : none;
  }
  std::vector<TStreamedRecord>& AncestorsToChange() { return Rare().Ancestors; }

 private:
  // What few components have, made when first set: a form holds a great many of these.
  struct RareParts {
    std::uint64_t StreamedParent = 0;
    std::string ResourceHeader;
    std::vector<TStreamedRecord> Ancestors;
  };
  RareParts& Rare() {
    if (!FRare) FRare = std::make_unique<RareParts>();
    return *FRare;
  }
  std::unique_ptr<RareParts> FRare;
};

const TStreamedState* StreamedStateOf(const TComponent& component);

// An object of a form file as the factory sees it before any of it is read: what stands in front
// of its properties, and what it may ask of the rest.
class TFormObjectPreview {
 public:
  std::string_view ClassName;
  std::string_view Name;  // empty for an unnamed object
  TFilerFlags Flags;
  std::string_view SourceName;  // the file of an ancestor's stream; empty for the root's own
  virtual bool HasChildren() const = 0;
  // Whether the object has a property of this name (ignoring letter case).
  virtual bool HasProperty(std::string_view name) const = 0;

 protected:
  ~TFormObjectPreview() = default;
};

// Makes the component for an object of the stream, owned by owner. Throwing fails the read;
// EAbort skips the object with its properties and children.
using TComponentFactory = std::function<TComponent*(const TFormObjectPreview& object, TComponent* owner)>;

// A stream read before another into the same component: an ancestor form's, or the form file of
// an inline frame's class. The reader stands at its root object (after the signature).
struct TAncestorStream {
  TAbstractObjectReader* Reader = nullptr;
  std::string SourceName;  // names its file in messages
  // Where the nth object of the stream (0 the root, in stream order) stands, such as "line 12" or
  // "byte offset 96", or its nth property when property is not NoProperty; offset is where the
  // reader found it. For messages, empty for none.
  std::function<std::string(std::size_t object, std::size_t property, std::size_t offset)> ObjectPlace;
  static constexpr std::size_t NoProperty = static_cast<std::size_t>(-1);
};

struct TReadOptions {
  // Without it, a value that does not fit its published property fails the read. With it, such a
  // value is left unapplied, written back as the stream had it, and reported here.
  std::function<void(const std::string& message)> OnMisfit;
  // The root's ancestor forms, oldest first: each is read into the root before the root's own
  // stream, and the components they make are csAncestor. An inherited object of a later stream
  // is the component of that name made before; its values are read on top.
  std::vector<TAncestorStream> Ancestors;
  // For an inline frame's object: its class's form file and that one's ancestors, oldest first,
  // read into the frame (csInline) before the object's own values. Empty, or no callback: the
  // object is read as it stands.
  std::function<std::vector<TAncestorStream>(const TFormObjectPreview& object)> FrameStreams;
  // The root's own stream, for messages.
  std::string SourceName;
  std::function<std::string(std::size_t object, std::size_t property, std::size_t offset)> ObjectPlace;
};

// Reads the root's properties into root and creates its children through the factory: the reader
// stands at the root object (after the signature), and resourceHeader is what stood in front of
// the stream. The ancestors' streams of the options come first. Every component is loading and
// reading until every stream is read; then each gets Loaded, in the order first read. Errors are
// EReadError naming the object and property at the place ObjectPlace gives, or the reader's own
// EStreamError at its place. A failed read leaves what it made in root: check a binary stream
// with VerifyFormObject first so that a bad one fails before any component is made, or let root
// go with all it owns.
void ReadComponentStream(TAbstractObjectReader& reader, std::string_view resourceHeader, TComponent& root,
                         const TComponentFactory& factory, const TReadOptions& options = {});

// Writes the signature, then root with what it owns, each component inside its parent component.
void WriteComponentStream(TComponent& root, TAbstractObjectWriter& writer);

// A published property's value as a form-file value, and applying one; for tests and tools.
TFormValue PropertyValue(const TPropertyInfo& property, const TObject& object);
void ApplyPropertyValue(const TPropertyInfo& property, TObject& object, const TFormValue& value,
                        const std::string& where);
// The value of the property a dotted path names ("Caption", "Font.Color"), for whatever draws or
// shows a component: the published property's current value, else what the form file held of it;
// nullopt when neither has one.
std::optional<TFormValue> ReadPropertyValue(TObject& object, std::string_view path);
// Resolves a dotted property path ("Font.Name") to the object and property it names.
bool ResolvePropertyPath(TObject& object, std::string_view path, TObject*& target, const TPropertyInfo*& property);
// What the object's form file held of the property of that name (dotted for a sub-object's), as
// read: published or not, defined ones included, else what its ancestors' files held (an
// inherited component's); nullopt when no file gave it. The record keeps its values packed, so
// each call makes the value afresh: ask once and keep it.
std::optional<TFormValue> StreamedValue(const TComponent& component, std::string_view name);
// Whether the object's form file held a property of that name, as StreamedValue finds it, without
// making its value; and whether it held any of these.
bool HasStreamedValue(const TComponent& component, std::string_view name);
bool HasAnyStreamedValue(const TComponent& component, std::span<const std::string_view> names);
// Whether the object stood inside another object of its stream that is not its parent component
// (see TStreamedState::StreamedParent).
bool StreamedInsideAnother(const TComponent& component);
