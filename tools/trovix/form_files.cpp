#include "tools/trovix/form_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/classes/exceptions.h"
#include "platform/designer/form_files.h"

TComponent* OpenFormData(DesignerSession& session, std::string_view bytes, const std::string& sourceName,
                         bool runtime, bool standIns) {
  FormFileOptions options;
  options.Runtime = runtime;
  options.UnknownClassesAsStandIns = standIns;
  try {
    return &OpenFormBytes(session, bytes, options, sourceName);
  } catch (const EClassNotFound& e) {
    throw EClassNotFound(e.Message() + " (the stand-ins option loads such classes as stand-ins)");
  }
}

void SaveFormToFile(TComponent& root, const std::string& path, bool text) {
  WriteWholeFile(path, SaveFormBytes(root, text ? TFormFormat::Text : TFormFormat::Binary));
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
