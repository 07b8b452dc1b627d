#include "tools/trovix/help.h"

#include <algorithm>
#include <cctype>

#include "tools/trovix/session_runner.h"

std::string ScriptCommandsHelp() {
  std::size_t width = 0;
  for (const ScriptCommand& command : ScriptCommands()) width = std::max(width, command.Usage.size());
  std::string text;
  for (const ScriptCommand& command : ScriptCommands()) {
    std::string usage(command.Usage);
    text += "  " + usage + std::string(width - usage.size() + 2, ' ') + std::string(command.Effect) + '\n';
  }
  return text;
}

std::string ScriptCommandsMarkdown() {
  std::string text = "| command | effect |\n|---|---|\n";
  for (const ScriptCommand& command : ScriptCommands()) {
    std::string usage;
    for (char c : command.Usage) usage += c == '|' ? std::string("\\|") : std::string(1, c);
    text += "| `" + usage + "` | " + std::string(command.Effect) + " |\n";
  }
  return text;
}

namespace {

// Letters changed, left out, put in or two neighbours swapped, case aside.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestWord(std::string_view word, const std::vector<std::string>& candidates) {
  if (word.empty()) return std::nullopt;
  const std::string* best = nullptr;
  std::size_t bestDistance = 2 + word.size() / 6;  // one slip in a short word, two in a long one
  for (const std::string& candidate : candidates) {
    std::size_t distance = EditDistance(word, candidate);
    if (distance < bestDistance && distance < word.size()) best = &candidate, bestDistance = distance;
  }
  if (best) return *best;
  const std::string* started = nullptr;
  for (const std::string& candidate : candidates)
    if (candidate.size() > word.size() && EditDistance(word, candidate.substr(0, word.size())) == 0) {
      if (started) return std::nullopt;
      started = &candidate;
    }
  if (started) return *started;
  return std::nullopt;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  std::optional<std::string> nearest = NearestWord(word, candidates);
  return nearest ? "; did you mean \"" + *nearest + "\"?" : std::string();
}
