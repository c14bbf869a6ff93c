// The estimate of a template's pages and pieces against the layout itself,
// and the bounds the program draws from it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Design.h"
#include "Options.h"
#include "Pi.h"
#include "SheetEstimate.h"
#include "StripFacts.h"
#include "StripInputs.h"
#include "Strip.h"
#include "Template.h"
#include "TemplateBounds.h"

namespace {

// The estimate lies within this factor of the pages laid out, either way.
constexpr double kPagesFactor = 2.5;

struct Cone {
  const char* name;
  double c1, c2, h, degrees; // as on the command line: cm and degrees
  const char* paper;
  double glue; // mm
};

void PrintTo(const Cone& c, std::ostream* out)
{
  *out << c.name;
}

Design DesignOf(const Cone& c, const std::string& path = "cone.pdf")
{
  Design design;
  design.strip.r1 = c.c1 / (2 * kPi);
  design.strip.r2 = c.c2 / (2 * kPi);
  design.strip.h = c.h;
  design.strip.cut_angle = c.degrees / 180 * kPi;
  std::string error;
  EXPECT_TRUE(ReadPaper(c.paper, "-paper", design.sheet, error)) << error;
  design.sheet.glue = c.glue;
  design.path = path;
  return design;
}

// Cones of every kind the layout meets: on one page, on a few, in tiles
// because wider than the page, long and narrow with many curved pieces, a
// thousand pages; each paper and glue.
const std::vector<Cone> kCones = {
    {"default", 18.85, 9.42, 5, 45, "a4", 0},
    {"README example with glue", 30, 20, 8, 30, "a4", 5},
    {"flat angle, many turns", 100, 99, 50, 5, "a4", 0},
    {"ten degrees on A3 with glue", 60, 30, 20, 10, "a3", 5},
    {"narrow, 3 degrees", 20, 5, 60, 3, "a4", 0},
    {"narrow, a hundred turns", 180, 90, 5, 0.0221, "a4", 0},
    {"tiled, steep", 100, 60, 40, 70, "a4", 0},
    {"tiled, wide cone", 300, 9, 5, 45, "a4", 0},
    {"tiled on Letter with glue", 200, 150, 50, 20, "letter", 5},
    {"tiled on A5 with glue", 40, 40, 200, 30, "a5", 3},
    {"tiled on a cutting mat", 300, 200, 80, 60, "305x305", 0},
    {"two hundred pages", 300, 300, 300, 89, "a4", 0},
    {"a thousand pages", 650, 650, 650, 89, "a4", 0},
};

class Estimate : public ::testing::TestWithParam<Cone> {};

TEST_P(Estimate, PagesLieWithinTheStatedFactorOfTheLayout)
{
  const Cone& c = GetParam();
  const Design design = DesignOf(c);
  const Strip strip = MakeStrip(design);
  ASSERT_FALSE(strip.problem);
  const SheetEstimate estimate = EstimateDesignSheets(design, strip);
  Sheets sheets;
  MakeDesignSheets(design, strip, sheets);
  const double pages = static_cast<double>(sheets.pages.size());
  StripFacts facts;
  MeasureStrip(strip.V, strip.Vuv, strip.outline, design.strip.h, StripGap(design.strip.h, design.strip.gap),
               static_cast<int>(design.strip.cir_res), facts);
  std::printf("%s: %g pages, %g pieces estimated; %g pages, %d pieces laid out%s; %g mm wide, %g measured\n",
              c.name, estimate.pages, estimate.pieces, pages, sheets.pieces, sheets.tiled ? ", tiled" : "",
              estimate.greatest_width, 10 * facts.greatest_width);
  // The estimate's width decides which strips are measured to see if they
  // are too narrow: it must not make one twice as wide as it is.
  EXPECT_LE(estimate.greatest_width, 2 * 10 * facts.greatest_width);
  EXPECT_GE(estimate.greatest_width, 10 * facts.greatest_width / 2);
  ASSERT_GE(pages, 1);
  EXPECT_GE(estimate.pages, pages / kPagesFactor);
  EXPECT_LE(estimate.pages, pages * kPagesFactor);
  EXPECT_EQ(estimate.pages, std::ceil(estimate.pages));
  EXPECT_GE(estimate.pieces, estimate.pages);
  EXPECT_EQ(estimate.tiled, sheets.tiled);
  // Pieces cut from rim to rim are counted to within the same factor; of
  // tiles only those a page holds, since slivers of steps wider than a page
  // may each make many.
  if (!sheets.tiled) {
    EXPECT_GE(estimate.pieces, sheets.pieces / kPagesFactor);
    EXPECT_LE(estimate.pieces, sheets.pieces * kPagesFactor);
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, Estimate, ::testing::ValuesIn(kCones),
                         [](const ::testing::TestParamInfo<Cone>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

TEST(Estimate, NoOutlineNoPages)
{
  Design ring;
  ring.strip.mode = StripMode::kRing;
  const Strip strip = MakeStrip(ring);
  ASSERT_GT(strip.Vuv.rows(), 0);
  const SheetEstimate estimate = EstimateDesignSheets(ring, strip);
  EXPECT_EQ(estimate.pages, 0);
  EXPECT_EQ(estimate.pieces, 0);
  EXPECT_EQ(TemplateBoundProblem(ring, strip), "");
}

TEST(Estimate, LargerPaperAndASmallerConeTakeFewerPages)
{
  // What the refusal advises must help.
  const Cone big = {"big", 300, 300, 300, 89, "a4", 0};
  const Strip strip = MakeStrip(DesignOf(big));
  const double on_a4 = EstimateDesignSheets(DesignOf(big), strip).pages;
  Cone a3 = big;
  a3.paper = "a3";
  EXPECT_LT(EstimateDesignSheets(DesignOf(a3), strip).pages, on_a4 * 0.6);
  Cone smaller = big;
  smaller.c1 = smaller.c2 = smaller.h = 150;
  EXPECT_LT(EstimateDesignSheets(DesignOf(smaller), MakeStrip(DesignOf(smaller))).pages, on_a4 * 0.4);
}

// The count of `word` ("pages", "pieces") in `line` after "about N ".
double Estimated(const std::string& line, const std::string& word)
{
  const size_t about = line.find("about ");
  if (about == std::string::npos)
    return -1;
  const size_t at = word == "pages" ? about + 6 : line.find(" and ", about) + 5;
  return std::atof(line.c_str() + at);
}

TEST(TemplateBounds, RefusedBeyondTheBoundWithTheEstimateAndWhatHelps)
{
  const Cone c = {"two hundred pages", 300, 300, 300, 89, "a4", 0};
  Design design = DesignOf(c);
  const Strip strip = MakeStrip(design);
  const SheetEstimate estimate = EstimateDesignSheets(design, strip);
  ASSERT_GT(estimate.pages, 100);
  ASSERT_LT(estimate.pages, 1000);
  EXPECT_EQ(RefusedTemplate(design, strip), ConsoleLines{});

  design.max_pages = static_cast<int>(estimate.pages) - 1;
  const ConsoleLines refused = RefusedTemplate(design, strip);
  ASSERT_EQ(refused.size(), 1u);
  const std::string& line = refused[0];
  EXPECT_EQ(
      line.rfind("[ERROR] Cannot write the template to \"cone.pdf\": the template would take about ", 0), 0u)
      << line;
  EXPECT_EQ(Estimated(line, "pages"), estimate.pages) << line;
  EXPECT_NE(line.find(" pages of A4 and "), std::string::npos) << line;
  EXPECT_NE(line.find("more than the " + std::to_string(design.max_pages) + " pages and " +
                      std::to_string(10 * design.max_pages) + " pieces a template may take"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("larger paper"), std::string::npos) << line;
  EXPECT_NE(line.find("a smaller cone"), std::string::npos) << line;
  EXPECT_NE(line.find("-maxpages=" + std::to_string(static_cast<int>(estimate.pages)) + " to allow it"),
            std::string::npos)
      << line;
  // At the estimate itself it is allowed: the bound is on the estimate.
  design.max_pages = static_cast<int>(estimate.pages);
  EXPECT_EQ(RefusedTemplate(design, strip), ConsoleLines{});

  // The one-page cutout is one page, whatever its strip.
  design.max_pages = 1;
  design.path = "cone.ps";
  EXPECT_EQ(RefusedTemplate(design, strip), ConsoleLines{});
  EXPECT_NE(TemplateBoundProblem(design, strip), "");
  // The panel names its own field.
  const std::string panel = TemplateBoundProblem(design, strip, Reader::kPanel);
  EXPECT_NE(panel.find("choose larger Paper"), std::string::npos) << panel;
  EXPECT_NE(panel.find("start Pelvanor with -maxpages="), std::string::npos) << panel;
}

TEST(TemplateBounds, BeyondWhatAnyBoundOrPaperAllowsOnlyASmallerConeHelps)
{
  const Cone c = {"a square kilometre", 100000, 100000, 100000, 45, "a4", 0};
  const Design design = DesignOf(c);
  const Strip strip = MakeStrip(design);
  ASSERT_FALSE(strip.problem);
  const std::string problem = TemplateBoundProblem(design, strip);
  EXPECT_GT(Estimated(problem, "pages"), 1e7) << problem;
  EXPECT_EQ(problem.substr(problem.find("; ")), "; give a smaller cone") << problem;
}

TEST(TemplateBounds, TooManyPiecesIsRefusedToo)
{
  // Short curved pieces of a narrow strip, more than ten to a page.
  const Cone c = {"narrow and curved", 8, 4, 40, 1.5, "a4", 0};
  Design design = DesignOf(c);
  design.strip.gap = 0;
  const Strip strip = MakeStrip(design);
  const SheetEstimate estimate = EstimateDesignSheets(design, strip);
  ASSERT_GT(estimate.pieces, kPiecesPerPage * estimate.pages) << "pick a cone of more pieces a page";
  design.max_pages = static_cast<int>(estimate.pages);
  const std::string problem = TemplateBoundProblem(design, strip);
  EXPECT_NE(problem, "");
  EXPECT_EQ(Estimated(problem, "pieces"), estimate.pieces) << problem;
  const int allowing = static_cast<int>(std::ceil(estimate.pieces / kPiecesPerPage));
  EXPECT_NE(problem.find("-maxpages=" + std::to_string(allowing) + " to allow it"), std::string::npos)
      << problem;
  design.max_pages = allowing;
  EXPECT_EQ(TemplateBoundProblem(design, strip), "");
}

TEST(TemplateBounds, AStripTooNarrowToCutIsRefusedForPagesOnly)
{
  Design design = DesignOf({"0.2 degrees", 18, 9, 5, 0.2, "a4", 0});
  const Strip strip = MakeStrip(design);
  ASSERT_FALSE(strip.problem);
  for (const char* path : {"n.pdf", "n.svg", "n.dxf"}) {
    design.path = path;
    const ConsoleLines refused = RefusedTemplate(design, strip);
    ASSERT_EQ(refused.size(), 1u) << path;
    EXPECT_EQ(refused[0],
              std::string("[ERROR] Cannot write the template to \"") + path +
                  "\": the strip is at most 0.22 mm wide with the gap of 0.5 mm between turns "
                  "taken off, too narrow to cut (1 mm at least); a steeper cut angle or a smaller "
                  "-gap widens it");
  }
  design.path = "n.ps";
  EXPECT_EQ(RefusedTemplate(design, strip), ConsoleLines{});
  design.pieces = true;
  EXPECT_EQ(RefusedTemplate(design, strip).size(), 1u);
  EXPECT_NE(TemplateBoundProblem(design, strip, Reader::kPanel).find("a steeper Cut angle or a smaller Gap"),
            std::string::npos);

  // A steeper angle widens it; at 0.35 degrees, so does no gap.
  design.strip.cut_angle = 2.0 / 180 * kPi;
  EXPECT_EQ(TemplateBoundProblem(design, MakeStrip(design)), "");
  design.strip.cut_angle = 0.35 / 180 * kPi;
  EXPECT_NE(TemplateBoundProblem(design, MakeStrip(design)), "");
  design.strip.gap = 0;
  EXPECT_EQ(TemplateBoundProblem(design, MakeStrip(design)), "");
}

TEST(TemplateBounds, TheWayOutCountsPagesOfA4ByTheEstimate)
{
  Design design = DesignOf({"wide", 300, 9, 5, 45, "a4", 0}, "big.ps");
  const Strip strip = MakeStrip(design);
  Design as_pdf = design;
  as_pdf.path = "big.pdf";
  const double pages = EstimateDesignSheets(as_pdf, strip).pages;
  EXPECT_EQ(WayOutLine(design, strip), "[INFO] This strip needs about " +
                                           std::to_string(static_cast<int>(pages)) +
                                           " pages of A4: add -pieces, or write a .pdf, .svg or .dxf file");
  design.max_pages = 2;
  const std::string beyond = WayOutLine(design, strip);
  EXPECT_EQ(
      beyond.rfind("[INFO] A template on pages would be refused too: the template would take about ", 0), 0u)
      << beyond;
}

} // namespace
