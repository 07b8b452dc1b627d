#pragma once
// trovix serve: the live designer in the browser.

#include <iosfwd>
#include <string>
#include <vector>

struct ServeOptions {
  std::string FormFile;  // empty: a new TForm1 of 640x480
  std::string Host = "127.0.0.1";
  int Port = 8080;
  bool StandIns = false;
  int CodePage = 1252;
  std::string TranscriptFile;  // empty: none
  // Where the ancestors of inherited forms and the files of inline frames are looked for.
  std::vector<std::string> SearchPaths = {};
  std::vector<std::string> Ancestors = {};  // CLASS=FILE
};

// Opens the form for design and serves it until interrupted (SIGINT or SIGTERM); the first line
// on out is the page's address. Returns 0 once the form is closed after an interrupt.
int ServeCommand(const ServeOptions& options, std::ostream& out, std::ostream& err);
