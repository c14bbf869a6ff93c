#include "Facts.h"

#include <new>
#include <sstream>

#include "Cutout.h"
#include "MakeSheets.h"
#include "ProblemWords.h"
#include "StripInputs.h"
#include "Template.h"
#include "TemplateBounds.h"

DesignFacts MakeDesignFacts(const Design& design, const Strip& strip)
{
  DesignFacts facts;
  facts.design = design;
  facts.made = true;
  facts.built = !strip.problem && strip.Vuv.rows() > 0;
  if (!facts.built)
    return facts;
  const StripShape& shape = design.strip;
  MeasureStrip(strip.V, strip.Vuv, strip.outline, shape.h, StripGap(shape.h, shape.gap),
               static_cast<int>(shape.cir_res), facts.strip);
  if (FormatOf(design) == TemplateFormat::kOnePage) {
    // The page exactly as the cutout's writer writes it. A strip that does
    // not fit is not written at all: its page shows the reference lines
    // alone, and the facts say why (a long strip's text would take some
    // 150 bytes a step besides).
    facts.cutout_problem = CutoutProblem(strip.Vuv);
    std::ostringstream page;
    WriteCutoutPage(page, strip.Vuv, facts.cutout_problem.empty() ? strip.outline : std::vector<int>());
    facts.cutout = page.str();
  }
  facts.problem = ProblemWords(SheetOptionsProblem(design.sheet), design.sheet, Reader::kPanel);
  if (strip.outline.empty())
    facts.problem = "the plain cylinder has no strip to cut out";
  // The bounds that keep a file from being written keep the pages view
  // from laying out a template of thousands of pages too; and a strip too
  // large for this machine's memory says so where the pages would be.
  if (facts.problem.empty())
    facts.problem = TemplateBoundProblem(design, strip, Reader::kPanel);
  if (facts.problem.empty()) {
    try {
      MakeDesignSheets(design, strip, facts.sheets);
    } catch (const std::bad_alloc&) {
      facts.sheets = Sheets();
      facts.problem = "this machine has not memory enough to lay them out";
    }
  }
  facts.sheet_pages = static_cast<int>(facts.sheets.pages.size());
  facts.pages_kept = true;
  return facts;
}

void LetPagesGo(DesignFacts& facts)
{
  std::vector<SheetPage>().swap(facts.sheets.pages);
  facts.pages_kept = false;
}

int PrintedPageCount(const DesignFacts& facts)
{
  if (!facts.cutout.empty())
    return 1;
  return facts.sheet_pages;
}
