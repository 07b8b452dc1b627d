// Opening arbitrary bytes as a form file in a design session, with unknown classes refused and
// with them loaded as stand-ins. An open either fails whole, with an EReadError or with an
// EComponentError for a name that is no valid component name (nothing of the file stays open),
// or gives a root that renders and saves; what it saves opens again and saves the same, and
// saving it to a file writes those bytes. A picture is drawn up to 2^22 pixels; a larger one is
// tried only where the renderer refuses it before drawing (over 32767 a side or 2^28 in all).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_drivers.h"
#include "platform/controls/dialogs.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "platform/system/input_file.h"
#include "platform/system/window_system.h"
#include "render/cairo_device.h"
#include "render/form_renderer.h"

namespace {

DesignerSession& Session() {
  static const std::unique_ptr<DesignerSession> session = std::make_unique<DesignerSession>();
  return *session;
}

// Where saved files go: a folder of this process's own.
const std::string& SavedFile() {
  static const std::string file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovix-form-open-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/saved.dfm";
  }();
  return file;
}

// Draws the designer's view of a form and writes it as a PNG; the renderer may refuse a picture
// too large, with its reason, and nothing else.
void Render(DesignerSession& session, TComponent& root) {
  auto* form = dynamic_cast<TWinControl*>(&root);
  if (!form) return;
  const std::int64_t width = form->Width(), height = form->Height();
  const bool refused = width > 32767 || height > 32767 || width * height > (std::int64_t{1} << 28);
  if (!refused && width * height > (std::int64_t{1} << 22)) return;
  try {
    FormRenderer renderer(*form, &session.DesignerOf(form)->Icons());
    renderer.PaintAll();
    std::string error;
    FuzzCheck(renderer.WritePng("/dev/null", error), "a picture that was drawn is written");
  } catch (const std::length_error& e) {
    FuzzCheck(std::string(e.what()).find("is too large") != std::string::npos, e.what());
  }
}

// A saved form as text for a report; a binary one the text form cannot hold shows as its size.
std::string Shown(const std::string& saved, TFormFormat format) {
  if (format == TFormFormat::Text) return saved;
  try {
    return FormBinaryToText(saved);
  } catch (const Exception&) {
    return "(" + std::to_string(saved.size()) + " bytes of binary form)";
  }
}

void CheckOne(std::string_view bytes, bool standIns) {
  DesignerSession& session = Session();
  FormFileOptions options;
  options.UnknownClassesAsStandIns = standIns;
  TComponent* root = nullptr;
  try {
    root = &OpenFormBytes(session, bytes, options, "fuzz.dfm");
  } catch (const EReadError&) {
    FuzzCheck(session.Roots().empty(), "a failed open leaves nothing open");
    return;
  } catch (const EComponentError&) {
    // A name that is no valid component name, or one that two components share.
    FuzzCheck(session.Roots().empty(), "a failed open leaves nothing open");
    return;
  } catch (const EInvalidOperation& e) {
    // The session is kept from one input to the next, and a class that an earlier input's root
    // made a form's class (or a data module's, or a frame's) is no other kind of root's.
    FuzzCheck(std::string(e.what()).find("cannot be opened here") != std::string::npos, e.what());
    FuzzCheck(session.Roots().empty(), "a failed open leaves nothing open");
    return;
  }
  FuzzCheck(session.Roots().size() == 1, "an open gives one root");
  Render(session, *root);
  std::string saved[2];
  const TFormFormat formats[2] = {TFormFormat::Binary, TFormFormat::Text};
  int formatCount = 2;
  try {
    saved[0] = SaveFormBytes(*root, TFormFormat::Binary);
  } catch (const Exception& e) {
    FuzzUnexpected("SaveFormBytes of an opened form", e.what());
  }
  try {
    saved[1] = SaveFormBytes(*root, TFormFormat::Text);
  } catch (const EReadError& e) {
    // A property kept from a binary file under a name that the text form cannot spell.
    FuzzCheck(e.Message().find("a name that the text form can spell") != std::string::npos, e.what());
    formatCount = 1;
  } catch (const ENameNotWritable&) {
    // The same, refused by the writer itself.
    formatCount = 1;
  } catch (const Exception& e) {
    FuzzUnexpected("SaveFormBytes of an opened form as text", e.what());
  }
  try {
    SaveFormFile(*root, SavedFile(), TFormFormat::Binary);
  } catch (const std::exception& e) {
    FuzzUnexpected("SaveFormFile of an opened form", e.what());
  }
  FuzzCheck(ReadInputFile(SavedFile()) == saved[0], "a saved file holds the saved bytes");
  session.Close(root);

  // The text form does not say which kind of string a binary one held, so each format is
  // compared with itself.
  for (int i = 0; i < formatCount; ++i) {
    TComponent* again = nullptr;
    std::string savedAgain;
    try {
      again = &OpenFormBytes(session, saved[i], options, "saved.dfm");
      savedAgain = SaveFormBytes(*again, formats[i]);
    } catch (const Exception& e) {
      std::fprintf(stderr, "saved:\n%s\n", Shown(saved[i], formats[i]).c_str());
      FuzzUnexpected("opening and saving a saved form", e.what());
    }
    session.Close(again);
    if (savedAgain != saved[i]) {
      std::size_t at = 0;
      while (at < saved[i].size() && at < savedAgain.size() && saved[i][at] == savedAgain[at]) ++at;
      std::fprintf(stderr, "saved and saved again differ from byte %zu; saved:\n%s\nsaved again:\n%s\n", at,
                   Shown(saved[i], formats[i]).c_str(), Shown(savedAgain, formats[i]).c_str());
      FuzzCheck(false, "a saved form opens again and saves the same");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // What cairo and fontconfig keep for the process is made here, by a first picture, and goes at
  // exit before the leak check looks: released after what it is made of is gone, it would not be.
  DesignerSession& session = Session();
  TComponent* root = session.OpenForm("TForm1", "F").Root();
  Render(session, *root);
  session.Close(root);
  std::atexit(ReleaseRenderingState);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  try {
    CheckOne(bytes, false);
    CheckOne(bytes, true);
  } catch (const std::exception& e) {
    FuzzUnexpected("opening a form file", e.what());
  }
  return 0;
}
