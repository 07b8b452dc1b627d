#pragma once
// The designer's component-library object, as far as a package reaches it. A package's component
// editor may hand it two things: a request for the library's own version text, and a text for the
// library's notes. Both are harmless here: the version text names this designer, and a note is
// kept as the last note and changes nothing else.
//
// The editor of the package reaches the object by operation number; the numbers that it uses are
// these:
//   operation 23  VersionText()
//   operation 10  Notes(), an object whose operation 41 is NoteText(text)

#include <string>
#include <vector>

class TCompLib;

class TCompLibNotes {
 public:
  explicit TCompLibNotes(TCompLib& library) : FLibrary(library) {}
  virtual ~TCompLibNotes() = default;
  // Operation 41: keeps the text as the last note.
  virtual void NoteText(const std::string& text);
  const std::string& LastNote() const { return FLastNote; }

 private:
  TCompLib& FLibrary;
  std::string FLastNote;
};

class TCompLib {
 public:
  virtual ~TCompLib() = default;
  // Operation 23: the design environment's name and major version.
  virtual std::string VersionText();
  // Operation 10: the library's notes.
  virtual TCompLibNotes* Notes();

  // The operation numbers called so far, in order, so that a caller can be seen to call nothing.
  const std::vector<int>& Calls() const { return FCalls; }
  void ClearCalls() { FCalls.clear(); }

 protected:
  friend class TCompLibNotes;
  void Called(int operation) { FCalls.push_back(operation); }

 private:
  TCompLibNotes FNotes{*this};
  std::vector<int> FCalls;
};

// The designer's library object; it lives for the process.
TCompLib* CompLib();
