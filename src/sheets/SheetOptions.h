// The paper the pages are laid out on, and why some paper cannot take them.
#ifndef PELVANOR_SHEET_OPTIONS_H
#define PELVANOR_SHEET_OPTIONS_H

#include <string>

// A sheet of paper and how much of it may be printed on.
struct SheetOptions {
  std::string paper_name = "A4"; // as the design line shows it
  double paper_width = 210;      // mm
  double paper_height = 297;     // mm
  double margin = 10;            // mm of blank border on every side
  double glue = 0;               // mm: width of the glue flaps and join tabs; 0 for none
  std::string design;            // the design line printed on every page
  // The command line that makes the template again, on the line below the
  // design; without one, the design takes both lines.
  std::string command;
};

enum class SheetFault {
  kNone,
  kPaperSize,      // a side not above 0 or above `limit` mm
  kMarginNegative, // or not a number
  kPaperTooSmall,  // smaller than `limit` mm wide and `limit2` mm high, whatever the margin
  kMarginTooWide,  // give a margin below `limit` mm
  kGlueNegative,   // or not a number
  kGlueTooWide,    // give a glue width below `limit` mm
};

// Why no sheets can be made with some options, as values; the program words
// it, naming the option or the field the user set.
struct SheetProblem {
  SheetFault fault = SheetFault::kNone;
  double limit = 0, limit2 = 0; // mm, as the fault says

  explicit operator bool() const { return fault != SheetFault::kNone; }
};

#endif
