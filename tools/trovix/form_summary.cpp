#include "tools/trovix/form_summary.h"

#include "platform/controls/controls.h"
#include "trovix/trovebar.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string StandInsWarning(const std::vector<UnknownClass>& stoodIn) {
  return "stand-ins for " + DescribeUnknownClasses(stoodIn);
}

Json FormSummary(TComponent& root, const std::vector<UnknownClass>& stoodIn) {
  std::size_t controls = 0, nonVisual = 0;
  Json collectors = Json::array();
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    if (auto* bar = dynamic_cast<TTrovebar*>(c)) {
      Json records = Json::array();
      for (const auto& record : bar->NVCs())
        if (record)
          records.push_back(Json{{"name", record->Name}, {"title", record->Title}, {"class", record->ClassName}});
      collectors.push_back(Json{{"name", bar->Name()}, {"records", records}});
    } else if (dynamic_cast<TControl*>(c)) {
      ++controls;
    } else {
      ++nonVisual;
    }
  }
  Json warnings = Json::array();
  if (!stoodIn.empty()) warnings.push_back(StandInsWarning(stoodIn));
  Json j = Json::object();
  j["name"] = root.Name();
  j["class"] = root.ClassName();
  j["kind"] = RootKindName(root);
  j["controls"] = controls;
  j["nonVisual"] = nonVisual;
  j["collectors"] = collectors;
  j["warnings"] = warnings;
  return j;
}

std::string FormSummaryText(const Json& s) {
  std::string text =
      s["kind"].get<std::string>() + " " + s["name"].get<std::string>() + ": " + s["class"].get<std::string>() + "\n";
  text += "  " + Counted(s["controls"].get<std::size_t>(), "control", "controls") + ", " +
          Counted(s["nonVisual"].get<std::size_t>(), "non-visual component", "non-visual components") + ", " +
          Counted(s["collectors"].size(), "collector", "collectors") + "\n";
  for (const Json& bar : s["collectors"]) {
    text += "  collector " + bar["name"].get<std::string>() + ": " +
            Counted(bar["records"].size(), "record", "records") + "\n";
    for (const Json& r : bar["records"])
      text += "    " + r["name"].get<std::string>() + ": " + r["class"].get<std::string>() + " \"" +
              r["title"].get<std::string>() + "\"\n";
  }
  for (const Json& w : s["warnings"]) text += "warning: " + w.get<std::string>() + "\n";
  return text;
}
