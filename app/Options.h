// The options that follow the five arguments: the paper and margin of the
// template's pages, glue flaps, the gap between turns, pages for PostScript,
// the most pages a template may take, the picture on the cone and a run
// without the window.
#ifndef PELVANOR_OPTIONS_H
#define PELVANOR_OPTIONS_H

#include <string>

#include "Design.h"

// The largest side of paper, mm.
constexpr double kLargestPaperSide = 10000;

// The most pages -maxpages allows.
constexpr int kMostMaxPages = 100000;

// Reads `arg` ("-name" or "-name=value") into `design`, or -noviewer into
// `noviewer`, when it is one of the options above. Returns false for
// anything else, which the caller warns about. A value that is malformed or
// out of range sets `error` to the line to print (without "[ERROR] ") and
// changes nothing.
bool ReadOption(const std::string& arg, Design& design, bool& noviewer, std::string& error);

// The warning for an option whose value ReadOption reads otherwise than it
// is written ("-margin=1,5" is read as -margin=1.5), or "".
std::string OptionReading(const std::string& arg);

// Reads a paper name (a4, a3, a5, letter, legal, in any case) or
// WIDTHxHEIGHT in mm into the paper of `options`. On failure returns false
// with the reason in `error`, naming `option` (such as "-paper=b9").
bool ReadPaper(const std::string& text, const std::string& option, SheetOptions& options, std::string& error);

// `text` with its comma as a decimal point, when it holds exactly one comma
// and that between two digits; otherwise "".
std::string DecimalComma(const std::string& text);

// The paper as a user names it: "A4", or "305x305 mm".
std::string PaperName(const SheetOptions& options);

#endif
