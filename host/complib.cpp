#include "host/complib.h"

void TCompLibNotes::NoteText(const std::string& text) {
  FLibrary.Called(41);
  FLastNote = text;
}

std::string TCompLib::VersionText() {
  Called(23);
  return "Trovix designer 1";
}

TCompLibNotes* TCompLib::Notes() {
  Called(10);
  return &FNotes;
}

TCompLib* CompLib() {
  static TCompLib library;
  return &library;
}
