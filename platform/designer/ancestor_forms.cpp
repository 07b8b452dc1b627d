#include "platform/designer/ancestor_forms.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/component.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/form_convert.h"
#include "platform/classes/text_form_reader.h"
#include "platform/system/input_file.h"

namespace fs = std::filesystem;

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The words of a Pascal unit outside comments and strings: identifiers and single characters,
// each with its line.
class PascalWords {
 public:
  explicit PascalWords(std::string_view text) : FText(text) {}

  // The next word; empty at the end.
  std::string_view Next(int& line) {
    SkipBlanksAndComments();
    line = FLine;
    if (FPos >= FText.size()) return {};
    const std::size_t start = FPos;
    if (IsIdentStart(FText[FPos])) {
      while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
    } else if (FText[FPos] == '\'') {
      ++FPos;
      while (FPos < FText.size() && FText[FPos] != '\'' && FText[FPos] != '\n') ++FPos;
      if (FPos < FText.size() && FText[FPos] == '\'') ++FPos;
      return "'";
    } else {
      ++FPos;
    }
    return FText.substr(start, FPos - start);
  }

 private:
  void Step() {
    if (FText[FPos] == '\n') ++FLine;
    ++FPos;
  }
  void SkipBlanksAndComments() {
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
        Step();
      } else if (c == '{') {
        while (FPos < FText.size() && FText[FPos] != '}') Step();
        if (FPos < FText.size()) Step();
      } else if (c == '(' && FPos + 1 < FText.size() && FText[FPos + 1] == '*') {
        FPos += 2;
        while (FPos < FText.size() && !(FText[FPos] == '*' && FPos + 1 < FText.size() && FText[FPos + 1] == ')'))
          Step();
        if (FPos < FText.size()) FPos += 2;
      } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
        while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
      } else {
        return;
      }
    }
  }

  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
};

bool IsFormFileName(const fs::path& path) {
  const std::string ext = path.extension().string();
  return SameText(ext, ".dfm") || SameText(ext, ".lfm");
}

std::string FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::string List(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The units that may declare the class of the form file at path.
std::vector<std::string> UnitCandidates(const std::string& path) {
  const fs::path file(path);
  std::vector<std::string> units;
  const std::string stem = file.stem().string();
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(FolderOf(path), ec)) {
    const fs::path& p = entry.path();
    const std::string ext = p.extension().string();
    if ((SameText(ext, ".pas") || SameText(ext, ".pp")) && SameText(p.stem().string(), stem))
      units.push_back(p.string());
  }
  std::sort(units.begin(), units.end());
  return units;
}

}  // namespace

std::pair<std::string, std::string> ParseAncestorEntry(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  if (eq == std::string_view::npos || eq == 0 || eq + 1 == entry.size() || !IsValidIdent(entry.substr(0, eq)))
    throw std::invalid_argument("expected CLASS=FILE, got \"" + std::string(entry) + "\"");
  return {std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))};
}

std::optional<UnitDeclaration> DeclaredAncestor(std::string_view unit, std::string_view className) {
  PascalWords words(unit);
  // A window of the last words: TName = class ( TAncestor
  std::string_view w[5];
  int lines[5] = {};
  for (;;) {
    int line = 0;
    std::string_view next = words.Next(line);
    if (next.empty()) return std::nullopt;
    for (int i = 0; i < 4; ++i) {
      w[i] = w[i + 1];
      lines[i] = lines[i + 1];
    }
    w[4] = next;
    lines[4] = line;
    if (SameText(w[0], className) && w[1] == "=" && SameText(w[2], "class") && w[3] == "(" && !w[4].empty() &&
        IsIdentStart(w[4][0]))
      return UnitDeclaration{std::string(w[4]), lines[0]};
  }
}

std::optional<FormFileHeader> PeekFormHeader(std::string_view bytes, TCodePage codePage) {
  try {
    if (DetectFormFormat(bytes) == TFormFormat::Binary) {
      BinaryFormReader reader(bytes, codePage);
      reader.ReadResourceHeader();
      reader.ReadSignature();
      const TFormObjectHeader h = reader.ReadObjectBegin();
      return FormFileHeader{std::string(h.ClassName), std::string(h.Name), h.Flags.Contains(ffInherited)};
    }
    // The text's first words: object|inherited|inline [Name:] TClass
    std::size_t pos = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    auto word = [&]() {
      while (pos < bytes.size() &&
             (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
      const std::size_t start = pos;
      while (pos < bytes.size() && (IsIdentChar(bytes[pos]) || bytes[pos] == '.')) ++pos;
      return bytes.substr(start, pos - start);
    };
    const std::string_view keyword = word();
    if (!SameText(keyword, "object") && !SameText(keyword, "inherited") && !SameText(keyword, "inline"))
      return std::nullopt;
    FormFileHeader header;
    header.Inherited = SameText(keyword, "inherited");
    std::string_view first = word();
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) ++pos;
    if (pos < bytes.size() && bytes[pos] == ':') {
      ++pos;
      header.Name = std::string(first);
      first = word();
    }
    if (first.empty()) return std::nullopt;
    header.ClassName = std::string(first);
    return header;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::string LinePlace(const std::vector<std::vector<std::size_t>>& lines, std::size_t object, std::size_t property) {
  if (object >= lines.size()) return {};
  const std::size_t at = property == TAncestorStream::NoProperty ? 0 : property + 1;
  return at < lines[object].size() ? "line " + std::to_string(lines[object][at]) : std::string();
}

std::string AncestorFile::ObjectPlace(std::size_t object, std::size_t property) const {
  if (Text.empty()) return {};
  if (!FLines) FLines = TextObjectLines(Text, FCodePage);
  return LinePlace(*FLines, object, property);
}

AncestorForms::AncestorForms(AncestorSearch search, TCodePage codePage)
    : FSearch(std::move(search)), FCodePage(codePage) {}

std::vector<FormFileEntry> FormFilesIn(const std::string& folder, TCodePage codePage) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (IsFormFileName(entry.path()) && entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<FormFileEntry> entries;
  for (const fs::path& file : files) {
    // The header stands in the first bytes, behind at most a resource header.
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (std::optional<FormFileHeader> header = PeekFormHeader(head, codePage))
      entries.push_back({file.string(), std::move(*header)});
  }
  return entries;
}

const std::vector<AncestorForms::Candidate>& AncestorForms::FolderIndex(const std::string& folder) {
  auto it = FFolders.find(folder);
  if (it != FFolders.end()) return it->second;
  std::vector<Candidate>& index = FFolders[folder];
  for (const FormFileEntry& entry : FormFilesIn(folder, FCodePage))
    index.push_back({entry.Header.ClassName, entry.Path});
  return index;
}

const AncestorFile& AncestorForms::Load(const std::string& path) {
  const std::string key = fs::weakly_canonical(path).string();
  if (auto it = FFiles.find(key); it != FFiles.end()) return *it->second;
  auto file = std::make_unique<AncestorFile>();
  file->Path = path;
  file->FCodePage = FCodePage;
  try {
    std::string bytes = ReadInputFile(path);
    TFormConvertOptions convert;
    convert.CodePage = FCodePage;
    if (DetectFormFormat(bytes) == TFormFormat::Text) {
      file->Binary = FormTextToBinary(bytes, convert);
      file->Text = std::move(bytes);
    } else {
      file->Binary = std::move(bytes);
    }
    BinaryFormReader reader(file->Binary, FCodePage);
    reader.ReadResourceHeader();
    reader.ReadSignature();
    VerifyFormObject(reader);
    const TFormObjectHeader h = BinaryFormReader(reader).ReadObjectBegin();
    file->Header = {std::string(h.ClassName), std::string(h.Name), h.Flags.Contains(ffInherited)};
  } catch (const Exception& e) {
    if (e.Message().find(path) != std::string::npos) throw EReadError(e.Message());
    throw EReadError(path + ": " + e.Message());
  }
  return *FFiles.emplace(key, std::move(file)).first->second;
}

std::vector<std::string> AncestorForms::FoldersFrom(const std::string& fromPath) const {
  std::vector<std::string> folders{FolderOf(fromPath)};
  for (const std::string& folder : FSearch.Folders)
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return SameFile(f, folder); }))
      folders.push_back(folder);
  return folders;
}

std::string AncestorForms::AncestorClass(const std::string& path, const std::string& className) {
  // An entry that names the ancestor form of this class directly.
  for (const auto& [cls, file] : FSearch.Files)
    if (SameText(cls, className)) {
      const AncestorFile& named = Load(file);
      if (!SameText(named.Header.ClassName, className)) return named.Header.ClassName;
    }
  std::vector<std::string> units = UnitCandidates(path);
  for (const std::string& unit : units) {
    std::string text;
    try {
      text = ReadInputFile(unit);
    } catch (const Exception& e) {
      throw EReadError(e.Message());
    }
    if (std::optional<UnitDeclaration> declared = DeclaredAncestor(text, className)) return declared->Ancestor;
    throw EReadError(unit + ": the unit declares no class " + className + " = class(...), so the ancestor of " + path +
                     " is not known (name its form with --ancestor " + className + "=FILE)");
  }
  const fs::path file(path);
  throw EAncestorNotFound(path + ": " + className + " is inherited, and its ancestor is not known: no unit " +
                          file.stem().string() + ".pas or " + file.stem().string() + ".pp stands beside it in " +
                          FolderOf(path) + " (name the ancestor's form file with --ancestor " + className + "=FILE)");
}

const AncestorFile& AncestorForms::FormFileOf(const std::string& className, const std::string& fromPath,
                                              const std::string& why) {
  // A named file whose root is of the class, whichever class it was named for.
  for (const auto& [cls, file] : FSearch.Files) {
    const AncestorFile& named = Load(file);
    if (SameText(named.Header.ClassName, className)) return named;
  }
  const std::string ext = fs::path(fromPath).extension().string();
  const std::vector<std::string> folders = FoldersFrom(fromPath);
  for (const std::string& folder : folders) {
    const Candidate* found = nullptr;
    for (const Candidate& c : FolderIndex(folder)) {
      if (!SameText(c.ClassName, className) || SameFile(c.Path, fromPath)) continue;
      // A file of the inheriting file's own format (.dfm or .lfm) before one of the other.
      if (!found || (SameText(fs::path(c.Path).extension().string(), ext) &&
                     !SameText(fs::path(found->Path).extension().string(), ext)))
        found = &c;
    }
    if (found) return Load(found->Path);
  }
  throw EAncestorNotFound(fromPath + ": no form file of " + className + " (" + why + ") in " + List(folders) +
                          " (name it with --ancestor " + className +
                          "=FILE, or add its folder with --search-path DIR)");
}

std::vector<const AncestorFile*> AncestorForms::AncestorsOf(const std::string& path, const std::string& className) {
  std::vector<const AncestorFile*> chain;
  std::vector<std::string> classes{className};
  std::string cls = className, from = path;
  for (;;) {
    const std::string ancestor = AncestorClass(from, cls);
    for (const std::string& seen : classes)
      if (SameText(seen, ancestor)) {
        std::string cycle;
        for (const std::string& c : classes) cycle += c + " -> ";
        throw EReadError(path + ": the ancestors of " + className + " go round in a cycle: " + cycle + ancestor);
      }
    classes.push_back(ancestor);
    const AncestorFile& file = FormFileOf(ancestor, from, "the ancestor of " + cls);
    chain.insert(chain.begin(), &file);
    if (!file.Header.Inherited) return chain;
    cls = ancestor;
    from = file.Path;
  }
}

std::optional<UnitDeclaration> AncestorForms::DeclaredIn(const std::string& path, const std::string& className) const {
  for (const std::string& unit : UnitCandidates(path)) {
    try {
      if (std::optional<UnitDeclaration> declared = DeclaredAncestor(ReadInputFile(unit), className)) return declared;
    } catch (const Exception&) {
      // A unit that cannot be read tells nothing.
    }
  }
  return std::nullopt;
}

std::vector<const AncestorFile*> AncestorForms::FrameOf(const std::string& holderPath, const std::string& className) {
  const AncestorFile& frame = FormFileOf(className, holderPath, "the class of an inline frame");
  std::vector<const AncestorFile*> chain;
  if (frame.Header.Inherited) chain = AncestorsOf(frame.Path, frame.Header.ClassName);
  chain.push_back(&frame);
  return chain;
}
