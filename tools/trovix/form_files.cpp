#include "tools/trovix/form_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/classes/exceptions.h"
#include "platform/designer/form_files.h"

TComponent* OpenFormData(DesignerSession& session, std::string_view bytes, const std::string& sourceName, bool runtime,
                         bool standIns, TCodePage codePage) {
  FormFileOptions options;
  options.Runtime = runtime;
  options.CodePage = codePage;
  options.UnknownClassesAsStandIns = standIns;
  try {
    return &OpenFormBytes(session, bytes, options, sourceName);
  } catch (const EClassNotFound& e) {
    throw EClassNotFound(e.Message() + " (the stand-ins option loads such classes as stand-ins)");
  }
}

void SaveFormToFile(TComponent& root, const std::string& path, bool text, TCodePage codePage) {
  WriteWholeFile(path, SaveFormBytes(root, text ? TFormFormat::Text : TFormFormat::Binary, codePage));
}

TCodePage CodePageOption(int number) {
  std::optional<TCodePage> codePage = CodePageFromNumber(number);
  if (!codePage)
    throw std::invalid_argument("unknown code page " + std::to_string(number) + " (1252, 1251, 936 or 65001)");
  return *codePage;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path);
}
