#include "TemplateBounds.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <sstream>
#include <vector>

#include "Figures.h"
#include "Options.h"
#include "StripFacts.h"
#include "StripInputs.h"
#include "Template.h"

namespace {

// A count of pages or pieces, whole and without an exponent.
std::string Count(double count)
{
  std::ostringstream out;
  out << std::fixed << std::setprecision(0) << count;
  return out.str();
}

std::string Plural(double count, const char* word)
{
  return Count(count) + " " + word + (count == 1 ? "" : "s");
}

// Why the strip is too narrow to cut, or "". `estimate` is its estimate,
// whose widths tell the strips that might be narrow: only those are
// measured as the facts line measures them, which takes long across a wide
// strip of short steps.
std::string NarrowProblem(const Design& design, const Strip& strip, const SheetEstimate& estimate,
                          Reader reader)
{
  if (estimate.greatest_width >= 2 * kLeastCutWidth)
    return "";
  const StripShape& shape = design.strip;
  const double gap = StripGap(shape.h, shape.gap);
  StripFacts facts;
  MeasureStrip(strip.V, strip.Vuv, strip.outline, shape.h, gap, static_cast<int>(shape.cir_res), facts);
  const double widest = facts.greatest_width * 10; // mm
  if (widest >= kLeastCutWidth)
    return "";
  // Rounded up, as "at most" needs, with the digits that keep it below the
  // least width.
  int digits = 2;
  while (digits < 17 && FigureUp(widest, digits) == Figure(kLeastCutWidth))
    ++digits;
  return Line("the strip is at most ", FigureUp(widest, digits), " mm wide with the gap of ", gap * 10,
              " mm between turns taken off, too narrow to cut (", kLeastCutWidth, " mm at least); ",
              reader == Reader::kPanel ? "a steeper Cut angle or a smaller Gap widens it"
                                       : "a steeper cut angle or a smaller -gap widens it");
}

// Why the estimate is beyond the design's bound, or "".
std::string SizeProblem(const Design& design, const SheetEstimate& estimate, Reader reader)
{
  const double most_pages = design.max_pages;
  const double most_pieces = kPiecesPerPage * most_pages;
  // An estimate that is no number is no template anyone can print either.
  if (estimate.pages <= most_pages && estimate.pieces <= most_pieces)
    return "";
  const double allowing = std::max(estimate.pages, std::ceil(estimate.pieces / kPiecesPerPage));
  const bool panel = reader == Reader::kPanel;
  // The largest paper helps only where it takes the template within the
  // bound, by area at least.
  const double fit = (design.sheet.paper_width - 2 * design.sheet.margin) *
                     (design.sheet.paper_height - 2 * design.sheet.margin);
  const double largest = std::pow(kLargestPaperSide - 2 * design.sheet.margin, 2);
  const bool paper_helps = estimate.pages * fit / largest <= most_pages;
  const bool bound_helps = allowing <= kMostMaxPages;
  std::vector<std::string> helps;
  if (paper_helps)
    helps.push_back(panel ? "larger Paper" : "larger paper (-paper=WIDTHxHEIGHT in mm, up to 10000x10000)");
  helps.push_back("a smaller cone");
  // The panel has no field for the bound: it comes with the command line.
  if (bound_helps && !panel)
    helps.push_back("-maxpages=" + Count(allowing) + " to allow it");
  std::string words = "the template would take about " + Plural(estimate.pages, "page") + " of " +
                      PaperName(design.sheet) + " and " + Plural(estimate.pieces, "piece") +
                      ", more than the " + Plural(most_pages, "page") + " and " +
                      Plural(most_pieces, "piece") + " a template may take; " + (panel ? "choose " : "give ");
  for (size_t i = 0; i < helps.size(); ++i)
    words += (i == 0 ? "" : i + 1 == helps.size() ? (helps.size() > 2 ? ", or " : " or ") : ", ") + helps[i];
  if (bound_helps && panel)
    words += ", or start Pelvanor with -maxpages=" + Count(allowing);
  return words;
}

} // namespace

SheetEstimate EstimateDesignSheets(const Design& design, const Strip& strip)
{
  SheetOptions options = design.sheet;
  options.design = DesignLine(design);
  SheetEstimate estimate;
  EstimateSheets(strip.Vuv, strip.outline, options, estimate);
  return estimate;
}

std::string TemplateBoundProblem(const Design& design, const Strip& strip, Reader reader)
{
  if (strip.outline.empty() || strip.Vuv.rows() == 0)
    return "";
  const SheetEstimate estimate = EstimateDesignSheets(design, strip);
  const std::string narrow = NarrowProblem(design, strip, estimate, reader);
  if (!narrow.empty())
    return narrow;
  return SizeProblem(design, estimate, reader);
}

ConsoleLines RefusedTemplate(const Design& design, const Strip& strip)
{
  if (FormatOf(design) == TemplateFormat::kOnePage)
    return {};
  const std::string problem = TemplateBoundProblem(design, strip);
  if (problem.empty())
    return {};
  return {"[ERROR] Cannot write the template to \"" + design.path + "\": " + problem};
}

std::string WayOutLine(const Design& design, const Strip& strip)
{
  Design on_pages = design;
  on_pages.sheet = SheetOptions();
  try {
    const std::string problem = TemplateBoundProblem(on_pages, strip);
    if (!problem.empty())
      return "[INFO] A template on pages would be refused too: " + problem;
    return "[INFO] This strip needs about " + Plural(EstimateDesignSheets(on_pages, strip).pages, "page") +
           " of A4: add -pieces, or write a .pdf, .svg or .dxf file";
  } catch (const std::bad_alloc&) {
    // The fit error stands; only the count could not be made.
    return "[INFO] There is not memory enough to tell how many pages of A4 this strip needs";
  }
}
