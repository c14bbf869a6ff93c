#include "Facts.h"

#include <sstream>

#include "Cutout.h"
#include "MakeSheets.h"
#include "ProblemWords.h"
#include "StripInputs.h"
#include "Template.h"

DesignFacts MakeDesignFacts(const Design& design, const Strip& strip)
{
  DesignFacts facts;
  facts.design = design;
  facts.made = true;
  facts.faces = static_cast<int>(strip.F.rows());
  facts.built = !strip.problem && strip.F.rows() > 0;
  if (!facts.built)
    return facts;
  const StripShape& shape = design.strip;
  MeasureStrip(strip.V, strip.Vuv, strip.outline, shape.h, StripGap(shape.h, shape.gap),
               static_cast<int>(shape.cir_res), facts.strip);
  if (FormatOf(design) == TemplateFormat::kOnePage) {
    // The page exactly as the cutout's writer writes it, also when it
    // does not fit: the pages view shows why Save refuses.
    std::ostringstream page;
    WriteCutoutPage(page, strip.Vuv, strip.outline);
    facts.cutout = page.str();
    facts.cutout_problem = CutoutProblem(strip.Vuv);
  }
  facts.problem = ProblemWords(SheetOptionsProblem(design.sheet), design.sheet, Reader::kPanel);
  if (strip.outline.empty())
    facts.problem = "the plain cylinder has no strip to cut out";
  if (facts.problem.empty())
    MakeDesignSheets(design, strip, facts.sheets);
  return facts;
}

int PrintedPageCount(const DesignFacts& facts)
{
  if (!facts.cutout.empty())
    return 1;
  return static_cast<int>(facts.sheets.pages.size());
}
