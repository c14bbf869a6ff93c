// What the window's panel does to the program: a design value edited in the
// user's units, the paper changed, the design saved, and the facts and
// pages of the design, made only when asked for. Plain functions on the
// program's state, so that all of it runs without a window.
#ifndef PELVANOR_DESIGN_EDITS_H
#define PELVANOR_DESIGN_EDITS_H

#include <string>

#include "Sheets.h"

enum class DesignField {
  kBottomCircumference, // cm
  kTopCircumference,    // cm
  kHeight,              // cm
  kCutAngle,            // degrees
  kSamples,             // per turn
  kEquidistant,         // 0 or 1
  kGap,                 // mm between turns
  kGlue,                // mm, width of the glue flaps
};

// The value of `field` now, in its unit above; the gap is the one the
// builder uses, its default included.
double DesignValue(DesignField field);

// Sets `field` to `value` (unit as above) inside the key table's bounds: a
// cut angle at 0 or 90 degrees or beyond stays one key step inside, samples
// are whole and at least 10, gap and glue at least 0. Prints the line the
// matching key prints (fields without a key print theirs, such as
// "Gap = 2 mm"), rebuilds through the keys' builder and hands the strip to
// the viewer. Returns the builder's refusal, "" when the strip was built.
std::string EditDesign(DesignField field, double value);

// Takes `paper` (a name or WIDTHxHEIGHT in mm) and `margin` (mm) for the
// template's pages, as the -paper and -margin options do. On a refusal the
// options stay as they were, one "[ERROR] " line is printed and returned;
// "" otherwise.
std::string EditPaper(const std::string& paper, double margin);

// Writes the design now shown to `path` through the command line's
// writers. Returns the line to show until the next save: the writers'
// first line ("Wrote ..." or "[ERROR] ..."), or "Wrote PATH", printed too,
// for a format that says nothing on success, or the builder's "[ERROR] "
// line when there is no strip.
std::string SaveDesign(const std::string& path);

// Everything that shapes the strip and its pages, as one string: equal
// strings mean the same design.
std::string DesignKey(const std::string& path);

// The facts of a design and its pages, remembered for the design `key`.
struct DesignFacts {
  std::string key; // DesignKey they were made for; empty before the first
  bool built = false;
  StripFacts strip;
  int faces = 0;
  Sheets sheets;       // the pages at the chosen paper
  std::string problem; // why there are no pages ("" when there are or no strip)
};

// Brings `facts` up to the design now built when its key differs: measures
// the strip and makes its pages for `path`. Returns whether it did.
bool UpdateFacts(DesignFacts& facts, const std::string& path);

#endif
