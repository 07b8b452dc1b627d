#include "tools/trovix/shell_docs.h"

#include <CLI/CLI.hpp>

#include "tools/trovix/session_runner.h"

namespace {

std::vector<const CLI::App*> Commands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

// Options first, then the positionals, as the usage line shows them.
std::vector<const CLI::Option*> Options(const CLI::App& command, bool positional) {
  std::vector<const CLI::Option*> options;
  for (const CLI::Option* o : command.get_options())
    if (o->get_positional() == positional) options.push_back(o);
  return options;
}

std::string Spelling(const CLI::Option& o) {
  std::string s;
  for (const std::string& n : o.get_snames()) s += (s.empty() ? "-" : ", -") + n;
  for (const std::string& n : o.get_lnames()) s += (s.empty() ? "--" : ", --") + n;
  return s;
}

bool TakesValue(const CLI::Option& o) { return o.get_type_size() > 0; }

// What a value of the option is: a folder, a code page, or else a file.
std::string ValueKind(const CLI::Option& o) {
  const std::string type = o.get_type_name();
  if (type == "DIR") return "dir";
  if (type == "CODEPAGE") return "codepage";
  return "file";
}

const char* const kCodePageNumbers = "1252 1251 936 65001";

std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    lineStart = c == '\n';
  }
  return out;
}

std::string Words(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

std::vector<std::string> Spellings(const CLI::App& command) {
  std::vector<std::string> all;
  for (const CLI::Option* o : command.get_options()) {
    for (const std::string& n : o->get_snames()) all.push_back("-" + n);
    for (const std::string& n : o->get_lnames()) all.push_back("--" + n);
  }
  return all;
}

// Single quotes for the shell.
std::string ShellQuoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A description as zsh's _arguments and _describe take it: no brackets or colons unescaped.
std::string ZshText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string ManualPage(const CLI::App& app) {
  std::string page = ".TH TROVIX 1 \"\" \"" + Roff(app.get_name()) + "\" \"User Commands\"\n";
  std::string description = app.get_description();
  std::string summary = description.substr(0, description.find('\n'));
  page += ".SH NAME\ntrovix \\- " + Roff(summary.substr(summary.find(':') + 2)) + "\n";
  page += ".SH SYNOPSIS\n.B trovix\n.I COMMAND\n[\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]\n";
  page += ".SH COMMANDS\n";
  for (const CLI::App* command : Commands(app)) {
    page += ".TP\n\\fBtrovix " + Roff(command->get_name()) + "\\fR";
    for (const CLI::Option* p : Options(*command, true)) page += " \\fI" + Roff(p->get_name()) + "\\fR";
    page += "\n" + Roff(command->get_description()) + "\n";
    for (const CLI::Option* o : Options(*command, false)) {
      page += ".RS\n.TP\n\\fB" + Roff(Spelling(*o)) + "\\fR";
      if (TakesValue(*o)) page += " \\fI" + Roff(o->get_type_name()) + "\\fR";
      page += "\n" + Roff(o->get_description()) + "\n.RE\n";
    }
  }
  page +=
      ".SH SESSION SCRIPTS\nOne command a line; after each, the message loop runs until nothing waits. NAME is a "
      "component of the current form; TARGET is a component, BAR/NAME (the button of NAME on collector BAR) or "
      "BAR/tabs (the tab strip of BAR).\n";
  for (const ScriptCommand& command : ScriptCommands())
    page += ".TP\n\\fB" + Roff(std::string(command.Usage)) + "\\fR\n" + Roff(std::string(command.Effect)) + "\n";
  page +=
      ".SH EXIT STATUS\n0 done; 1 an expectation, a form file or an output failed (for \\fBdiff\\fR: the files "
      "differ); 2 a usage or script error.\n";
  return page;
}

std::string BashCompletion(const CLI::App& app) {
  std::vector<std::string> commands, topics;
  for (const CLI::App* command : Commands(app)) commands.push_back(command->get_name());
  topics = commands;
  for (const ScriptCommand& command : ScriptCommands()) topics.emplace_back(command.Name);
  std::string text =
      "# bash completion for trovix (made by trovix completion bash)\n_trovix() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
      "    COMPREPLY=($(compgen -W " +
      ShellQuoted(Words(commands) + " " + Words(Spellings(app))) +
      " -- \"$cur\"))\n    return\n  fi\n"
      "  local options= dirs= codepages= values=\n  case \"${COMP_WORDS[1]}\" in\n";
  for (const CLI::App* command : Commands(app)) {
    std::vector<std::string> dirs, codePages, values;
    for (const CLI::Option* o : Options(*command, false)) {
      if (!TakesValue(*o)) continue;
      for (const std::string& n : o->get_lnames()) {
        values.push_back("--" + n);
        if (ValueKind(*o) == "dir") dirs.push_back("--" + n);
        if (ValueKind(*o) == "codepage") codePages.push_back("--" + n);
      }
    }
    text += "    " + command->get_name() + ") options=" + ShellQuoted(Words(Spellings(*command))) +
            " values=" + ShellQuoted(Words(values)) + " dirs=" + ShellQuoted(Words(dirs)) +
            " codepages=" + ShellQuoted(Words(codePages)) + " ;;\n";
  }
  text +=
      "  esac\n"
      "  if [[ \"${COMP_WORDS[1]}\" == help && $COMP_CWORD -eq 2 ]]; then\n"
      "    COMPREPLY=($(compgen -W " +
      ShellQuoted(Words(topics)) +
      " -- \"$cur\"))\n    return\n  fi\n"
      "  if [[ \" $codepages \" == *\" $prev \"* ]]; then\n"
      "    COMPREPLY=($(compgen -W '" +
      kCodePageNumbers +
      "' -- \"$cur\"))\n"
      "  elif [[ \" $dirs \" == *\" $prev \"* ]]; then\n"
      "    COMPREPLY=($(compgen -d -- \"$cur\"))\n"
      "  elif [[ \" $values \" != *\" $prev \"* && $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "  fi\n"
      "}\ncomplete -o filenames -F _trovix trovix\n";
  return text;
}

std::string ZshCompletion(const CLI::App& app) {
  std::string text =
      "#compdef trovix\n# zsh completion for trovix (made by trovix completion zsh)\n_trovix() {\n"
      "  local -a commands\n  commands=(\n";
  for (const CLI::App* command : Commands(app))
    text += "    " + ShellQuoted(ZshText(command->get_name()) + ":" + ZshText(command->get_description())) + "\n";
  text +=
      "  )\n  if (( CURRENT == 2 )); then\n    _describe command commands\n    return\n  fi\n"
      "  shift words\n  (( CURRENT-- ))\n  case $words[1] in\n";
  for (const CLI::App* command : Commands(app)) {
    text += "    " + command->get_name() + ")\n      _arguments";
    for (const CLI::Option* o : Options(*command, false)) {
      std::string action;
      if (TakesValue(*o)) {
        const std::string kind = ValueKind(*o);
        action = ":" + ZshText(o->get_type_name()) + ":" +
                 (kind == "dir"        ? "_files -/"
                  : kind == "codepage" ? "(" + std::string(kCodePageNumbers) + ")"
                                       : "_files");
      }
      for (const std::string& n : o->get_lnames())
        text += " \\\n        " + ShellQuoted("--" + n + "[" + ZshText(o->get_description()) + "]" + action);
      for (const std::string& n : o->get_snames())
        text += " \\\n        " + ShellQuoted("-" + n + "[" + ZshText(o->get_description()) + "]" + action);
    }
    if (command->get_name() == "help") {
      std::vector<std::string> topics;
      for (const CLI::App* c : Commands(app)) topics.push_back(c->get_name());
      for (const ScriptCommand& c : ScriptCommands()) topics.emplace_back(c.Name);
      text += " \\\n        " + ShellQuoted("1:command:(" + Words(topics) + ")");
    } else if (command->get_name() == "completion") {
      text += " \\\n        '1:shell:(bash zsh)'";
    } else if (!Options(*command, true).empty()) {
      text += " \\\n        '*:file:_files'";
    }
    text += "\n      ;;\n";
  }
  text += "  esac\n}\n_trovix \"$@\"\n";
  return text;
}
