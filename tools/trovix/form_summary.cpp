#include "tools/trovix/form_summary.h"

#include "platform/controls/controls.h"
#include "trovix/trovebar.h"

#include <ostream>

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string StandInsWarning(const std::vector<UnknownClass>& stoodIn) {
  return "stand-ins for " + DescribeUnknownClasses(stoodIn);
}

void WriteFormSummary(std::ostream& out, TComponent& root, const std::vector<UnknownClass>& stoodIn, bool json) {
  std::size_t controls = 0, nonVisual = 0;
  std::vector<TTrovebar*> collectors;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    // The class test first: a cast that fails searches the whole class tree.
    if (auto* bar = c->Is<TTrovebar>() ? dynamic_cast<TTrovebar*>(c) : nullptr) collectors.push_back(bar);
    else if (c->ToControl()) ++controls;
    else ++nonVisual;
  }
  Json warnings = Json::array();
  if (!stoodIn.empty()) warnings.push_back(StandInsWarning(stoodIn));
  const std::string kind = RootKindName(root);

  // Written as it goes, a record at a time: a form's records would take far more as one document
  // than the form itself does.
  if (!json) {
    out << kind << ' ' << root.Name() << ": " << root.ClassName() << "\n  " << Counted(controls, "control", "controls")
        << ", " << Counted(nonVisual, "non-visual component", "non-visual components") << ", "
        << Counted(collectors.size(), "collector", "collectors") << '\n';
    for (TTrovebar* bar : collectors) {
      std::size_t records = 0;
      for (const auto& record : bar->NVCs()) records += record ? 1 : 0;
      out << "  collector " << bar->Name() << ": " << Counted(records, "record", "records") << '\n';
      for (const auto& record : bar->NVCs())
        if (record)
          out << "    " << record->Name << ": " << record->ClassName.Text() << " \"" << record->Title << "\"\n";
    }
    for (const Json& w : warnings) out << "warning: " << w.get<std::string>() << '\n';
    return;
  }
  Json head = Json::object();
  head["name"] = root.Name();
  head["class"] = root.ClassName();
  head["kind"] = kind;
  head["controls"] = controls;
  head["nonVisual"] = nonVisual;
  std::string text = JsonLine(head);
  text.pop_back();  // the object goes on
  out << text << ",\"collectors\":[";
  for (std::size_t b = 0; b < collectors.size(); ++b) {
    out << (b ? ",{\"name\":" : "{\"name\":") << JsonLine(Json(collectors[b]->Name())) << ",\"records\":[";
    bool first = true;
    for (const auto& record : collectors[b]->NVCs()) {
      if (!record) continue;
      out << (first ? "" : ",")
          << JsonLine(Json{{"name", record->Name}, {"title", record->Title}, {"class", record->ClassName.Text()}});
      first = false;
    }
    out << "]}";
  }
  out << "],\"warnings\":" << JsonLine(warnings) << "}\n";
}
