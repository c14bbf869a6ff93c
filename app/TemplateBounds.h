// What a template on pages may be, decided before it is laid out: a strip
// wide enough to cut, and no more pages and pieces than the design allows,
// by an estimate that costs a walk along the strip. Laying out a template
// of tens of thousands of pages takes minutes and gigabytes; refusing it
// takes milliseconds.
#ifndef PELVANOR_TEMPLATE_BOUNDS_H
#define PELVANOR_TEMPLATE_BOUNDS_H

#include <string>

#include "Console.h"
#include "Design.h"
#include "ProblemWords.h"
#include "SheetEstimate.h"
#include "Strip.h"

// A strip must be this wide somewhere, gap taken off, to be cut out (mm).
constexpr double kLeastCutWidth = 1;
// A template may have this many pieces for each page it may have.
constexpr int kPiecesPerPage = 10;

// The estimate of the pages of `strip`, built from `design`, on the design's
// paper with its design line; all 0 for a strip without an outline.
SheetEstimate EstimateDesignSheets(const Design& design, const Strip& strip);

// Why the pages of `strip`, built from `design`, are not made, in `reader`'s
// words: a strip nowhere as wide as kLeastCutWidth, or a template estimated
// at more than design.max_pages pages or kPiecesPerPage times as many
// pieces. "" when they may be made, and for a strip without an outline
// (which has its own words). Whatever the format of the design's file.
std::string TemplateBoundProblem(const Design& design, const Strip& strip,
                                 Reader reader = Reader::kCommandLine);

// For a design written on pages: the "[ERROR] Cannot write the template"
// line of TemplateBoundProblem, or no line when it may be written. No line
// for the one-page cutout, which is one page whatever the strip.
ConsoleLines RefusedTemplate(const Design& design, const Strip& strip);

// The "[INFO] " line after the one-page cutout's fit error: the pages of
// A4 the strip needs by the estimate, or why pages would be refused too,
// or that memory ran out for the count.
std::string WayOutLine(const Design& design, const Strip& strip);

#endif
