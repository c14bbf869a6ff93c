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
  // The pages on the chosen paper. Their pages themselves may have been
  // let go (pages_kept false) where only their counts and spans are
  // wanted: a long strip's pages take some 170 bytes a step.
  Sheets sheets;
  int sheet_pages = 0;     // sheets.pages.size() as made
  bool pages_kept = false; // sheets.pages are there
  std::string problem;     // why there are no pages, in the panel's words ("" when there are or no strip)
  // For the one-page PostScript format: the file's text as its writer
  // writes it (the reference lines alone when it would refuse the strip),
  // and why it would refuse it ("" when it fits).
  std::string cutout;
  std::string cutout_problem;
};

// The facts of `strip`, built from `design`: measured, and its pages made.
// Reads only its vertices, layout and outline (V, Vuv, outline, problem),
// so that whoever shares the strip may take its other storage meanwhile.
DesignFacts MakeDesignFacts(const Design& design, const Strip& strip);

// How many pages the design's file holds: 1 for the one-page cutout (of a
// strip), else its sheets' pages.
int PrintedPageCount(const DesignFacts& facts);

// Lets go of the pages of `facts`' sheets, keeping their counts and spans.
void LetPagesGo(DesignFacts& facts);

#endif
