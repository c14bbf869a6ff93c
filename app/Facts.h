// The facts of a design and its pages, made from a design and its strip
// alone, so that they can be made whenever and wherever suits: the window
// makes them on a thread of its own (FactsWorker).
#ifndef PELVANOR_FACTS_H
#define PELVANOR_FACTS_H

#include <string>

#include "Design.h"
#include "Sheets.h"
#include "Strip.h"
#include "StripFacts.h"

struct DesignFacts {
  Design design;      // what they were made for
  bool made = false;  // false before the first
  bool built = false; // the design has a strip
  StripFacts strip;
  int faces = 0;
  Sheets sheets;       // the pages on the chosen paper
  std::string problem; // why there are no pages, in the panel's words ("" when there are or no strip)
  // For the one-page PostScript format: the file's text as its writer
  // writes it, and why that writer would refuse it ("" when it fits).
  std::string cutout;
  std::string cutout_problem;
};

// The facts of `strip`, built from `design`: measured, and its pages made.
DesignFacts MakeDesignFacts(const Design& design, const Strip& strip);

// How many pages the design's file holds: 1 for the one-page cutout (of a
// strip), else its sheets' pages.
int PrintedPageCount(const DesignFacts& facts);

#endif
