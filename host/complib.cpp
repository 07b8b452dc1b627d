/*
 * Each numbered operation logs its number in the library's call list before acting; the library
 * belongs to the current PlatformContext.
 */
#include "host/complib.h"

#include "platform/system/platform_context.h"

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

TCompLib* CompLib() { return &PlatformContext::Current().Get<TCompLib>(); }
