// The commands, one table: what each says and what it changes in the design
// and the view; and MakeStrip over a table of designs.
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "Commands.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "Strip.h"

namespace {

// Passed as the last argument of StepRadius, it turns the step downwards: in the table 0 takes r1
// from 3 to 3.1, while this takes r2 from 1.5 to 1.4.
constexpr int kShift = 1;

// The start for the rows in which an angle command has to turn a ring back into a spiral.
Design Ring()
{
  Design d;
  d.strip.mode = StripMode::kRing;
  // An angle that must not count as a starting point. A command that added its step to it would
  // end near -0.99 radians instead of at one step above 0.
  d.strip.cut_angle = -1;
  return d;
}

TEST(Commands, EachSaysItsLinesAndChangesOnlyWhatItNames)
{
  using Change = std::function<void(Design&, View&)>;
  // Each row is complete in itself: `run` acts on one copy of `start`, `change` writes the
  // expected outcome into another. A command that alters a field its row doesn't list therefore
  // fails, even when its lines are right.
  const struct {
    const char* name;
    Design start;
    std::function<ConsoleLines(Design&, View&)> run;
    ConsoleLines lines;
    Change change; // applied to the start: what the command must leave
  } cases[] = {
      {"bottom radius up",
       Design(),
       [](Design& d, View&) { return StepRadius(d, 1, 0); },
       {"r1 = 3.1"},
       [](Design& d, View&) { d.strip.r1 = 3.1; }},
      {"top radius down",
       Design(),
       [](Design& d, View&) { return StepRadius(d, 2, kShift); },
       {"r2 = 1.4"},
       [](Design& d, View&) { d.strip.r2 = 1.4; }},
      {"height up",
       Design(),
       [](Design& d, View&) { return StepHeight(d, 0); },
       {"h = 5.1"},
       [](Design& d, View&) { d.strip.h = 5.1; }},
      {"steeper",
       Design(),
       [](Design& d, View&) { return StepCutAngle(d, true); },
       {"Angle = 0.253906 pi = 45.7031 deg"},
       [](Design& d, View&) { d.strip.cut_angle = kPi / 4 + kPi / 256; }},
      {"the ring given a cut",
       Ring(),
       [](Design& d, View&) { return StepCutAngle(d, true); },
       {"Angle = 0.00390625 pi = 0.703125 deg"},
       [](Design& d, View&) {
         // The mode has to change along with the angle, since a ring ignores its cut angle. The
         // climb then begins at a single step, pi / 256, which is the 0.00390625 pi or 0.703125
         // deg of the line.
         d.strip.mode = StripMode::kSpiral;
         d.strip.cut_angle = kCutAngleStep;
       }},
      {"more samples",
       Design(),
       [](Design& d, View&) { return StepResolution(d, true); },
       {"Resolution: 110"},
       [](Design& d, View&) { d.strip.cir_res = 110; }},
      {"points",
       Design(),
       [](Design&, View& v) { return TogglePoints(v); },
       {},
       [](Design&, View& v) { v.showpoints = true; }},
      {"flat view",
       Design(),
       [](Design&, View& v) { return ToggleFlatView(v); },
       {},
       [](Design&, View& v) { v.showembedding = true; }},
      {"pages lay the strip flat",
       Design(),
       [](Design&, View& v) { return TogglePages(v); },
       {},
       [](Design&, View& v) { v.showpages = v.showembedding = true; }},
      {"gap field",
       Design(),
       [](Design& d, View&) { return SetField(d, DesignField::kGap, 2); },
       {"Gap = 2 mm"},
       [](Design& d, View&) { d.strip.gap = 0.2; }},
      {"glue field puts PostScript on pages",
       Design(),
       [](Design& d, View&) { return SetField(d, DesignField::kGlue, 5); },
       {"Glue = 5 mm"},
       [](Design& d, View&) {
         // The glue width stays in millimetres as typed, whereas the gap field above turns its 2
         // mm into the 0.2 cm that the strip is measured in.
         d.sheet.glue = 5;
         d.page_options_given = true;
       }},
      {"angle field gives the ring a cut",
       Ring(),
       [](Design& d, View&) { return SetField(d, DesignField::kCutAngle, 30); },
       {"Angle = 0.166667 pi = 30 deg"},
       [](Design& d, View&) {
         d.strip.mode = StripMode::kSpiral;
         // The field takes degrees and the design holds radians: 30 / 180 is the 0.166667 pi that
         // the line reports.
         d.strip.cut_angle = 30 / 180.0 * kPi;
       }},
      {"equidistant field",
       Design(),
       [](Design& d, View&) { return SetField(d, DesignField::kEquidistant, 1); },
       {"Equidistant: on"},
       [](Design& d, View&) { d.strip.equidistant = true; }},
      {"paper",
       Design(),
       [](Design& d, View&) {
         // Filled beforehand to show that a successful SetPaper empties the message. Text left in
         // it would be added as a third line below and break the comparison with the two expected
         // ones.
         std::string message = "left over";
         ConsoleLines lines = SetPaper(d, "a3", 15, message);
         if (!message.empty())
           lines.push_back("message: " + message);
         return lines;
       },
       {"Paper: A3", "Margin = 15 mm"},
       [](Design& d, View&) {
         // The name was given as "a3" but is stored, and reported, in capitals, with the sheet
         // upright: 297 mm wide and 420 mm high.
         d.sheet.paper_name = "A3";
         d.sheet.paper_width = 297;
         d.sheet.paper_height = 420;
         d.sheet.margin = 15;
         d.page_options_given = true;
       }},
      {"the same paper again still says so",
       Design(),
       [](Design& d, View&) {
         std::string message;
         // A4 with a 10 mm margin is what a default design already has, so the page option flag is
         // the one expected change. The margin gets no line here, unlike the step to 15 mm above.
         return SetPaper(d, "A4", 10, message);
       },
       {"Paper: A4"},
       [](Design& d, View&) { d.page_options_given = true; }},
      {"file",
       Design(),
       [](Design& d, View&) { return SetPath(d, "cone.pdf"); },
       {"File: cone.pdf"},
       [](Design& d, View&) { d.path = "cone.pdf"; }},
      {"colours by turn",
       Design(),
       [](Design&, View& v) { return SetColours(v, StripColours::kTurns); },
       {},
       [](Design&, View& v) { v.colours = StripColours::kTurns; }},
      {"unknown paper, worded for each reader",
       Design(),
       [](Design& d, View&) {
         std::string message;
         ConsoleLines lines = SetPaper(d, "b9", 10, message);
         // Appending the message lets one comparison cover both wordings, the returned line for
         // the console and the message for the panel. The empty change below says that a refused
         // paper leaves the design as it was.
         lines.push_back("message: " + message);
         return lines;
       },
       {"[ERROR] paper \"b9\": unknown paper; give a4, a3, a5, letter, legal or WIDTHxHEIGHT in mm, such as "
        "305x305",
        "message: [ERROR] Paper \"b9\": unknown paper; give a4, a3, a5, letter, legal or WIDTHxHEIGHT in mm, "
        "such "
        "as 305x305"},
       [](Design&, View&) {}},
      {"margin too wide, the option on the console and the field on the panel",
       Design(),
       [](Design& d, View&) {
         std::string message;
         // Two margins of 80 mm need 160 mm, more than the 148 mm width of A5, so nothing
         // printable is left. Neither the paper nor the margin may be taken over then.
         ConsoleLines lines = SetPaper(d, "a5", 80, message);
         lines.push_back("message: " + message);
         return lines;
       },
       {"[ERROR] -margin=80: the margin leaves too little printable area on A5 (148x210 mm) for pieces and "
        "the page "
        "texts; give a margin below 34 mm",
        "message: [ERROR] Margin 80 mm: the margin leaves too little printable area on A5 (148x210 mm) for "
        "pieces "
        "and the page texts; give a margin below 34 mm"},
       [](Design&, View&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Design design = c.start, expected = c.start;
    // Both views begin at their defaults, so a row can choose its starting design but not its
    // starting view.
    View view, expected_view;
    EXPECT_EQ(c.run(design, view), c.lines);
    // Applied to the untouched copies, never to the ones the command worked on, so the two results
    // come about independently.
    c.change(expected, expected_view);
    EXPECT_TRUE(SameDesign(design, expected));
    EXPECT_TRUE(SameView(view, expected_view));
  }
}

TEST(Commands, KeyListIsTheEightLinesOfTheKeys)
{
  const ConsoleLines lines = KeyList();
  // Fatal on a wrong count, so that front and back are not called on an empty list.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), "Keys:");
  EXPECT_EQ(lines.back(), "   q  - show embedding");
}

TEST(MakeStrip, BuildsEachDesignOrSaysWhyNotAndPrintsNothing)
{
  // Builds a row's design in one expression, from a fresh default each time, so no change carries
  // over to another row.
  const auto with = [](std::function<void(Design&)> change) {
    Design d;
    change(d);
    return d;
  };
  const struct {
    const char* name;
    Design design;
    StripFault fault;
    // A refused design expects 0 for both counts and for the outline. The ring's 200 vertices are
    // two rims of 100 samples, and a closed band between them takes 200 triangles.
    Eigen::Index vertices, faces;
    // In both spiral rows this is twice one less than the faces: 2 * 272 = 544 and 2 * 358 = 716.
    // A closed ring has no outline.
    size_t outline;
    const char* command_line; // in the words of ProblemWords, "" for none
    const char* panel;
  } cases[] = {
      {"default", Design(), StripFault::kNone, 474, 273, 544, "", ""},
      {"equidistant", with([](Design& d) { d.strip.equidistant = true; }), StripFault::kNone, 560, 359, 716,
       "", ""},
      // The ring is a mode: its cut angle is no input of it.
      {"ring", with([](Design& d) { d.strip.mode = StripMode::kRing; }), StripFault::kNone, 200, 200, 0, "",
       ""},
      // And -1 alone no longer asks for it.
      {"spiral at -1 radian", with([](Design& d) { d.strip.cut_angle = -1; }),
       StripFault::kCutAngleOutOfRange, 0, 0, 0,
       "Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is -57.2958 deg)",
       "Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is -57.2958 deg)"},
      {"no height", with([](Design& d) { d.strip.h = 0; }), StripFault::kHeightNotAboveZero, 0, 0, 0,
       "Cannot build the strip: the height must be above 0 cm (h = 0 cm)",
       "Cannot build the strip: the height must be above 0 cm (h = 0 cm)"},
      {"pointed bottom, constant angle", with([](Design& d) { d.strip.r1 = 0; }),
       StripFault::kPointedEndConstantAngle, 0, 0, 0,
       "Cannot build the strip: with a pointed end (r1 = 0 cm) the cut never reaches the top; give both "
       "circumferences above 0 cm, or use -equidistant",
       "Cannot build the strip: with a pointed end (r1 = 0 cm) the cut never reaches the top; give both "
       "circumferences above 0 cm, or tick Equidistant turns"},
      // These two as the program said them before its design was a value:
      // `18 9 5 45 a.ps -gap=80` and `18 9 5 0.0000001 a.ps`.
      {"gap as wide as a turn's rise", with([](Design& d) {
         // The command line gives circumferences, 18 and 9 cm, and the design holds radii, hence
         // the division by 2 pi.
         d.strip.r1 = 18 / (2 * kPi);
         d.strip.r2 = 9 / (2 * kPi);
         // In centimetres: the 80 mm of the message, well above the 41.7351 mm that the narrowest
         // turn rises.
         d.strip.gap = 8;
       }),
       StripFault::kGapTooWide, 0, 0, 0,
       "Cannot build the strip: a gap of 80 mm between turns leaves no strip, since the narrowest turn rises "
       "only 41.7351 mm; give a gap below that, or a steeper cut angle",
       "Cannot build the strip: a gap of 80 mm between turns leaves no strip, since the narrowest turn rises "
       "only 41.7351 mm; give a gap below that, or a steeper cut angle"},
      {"too flat for the step budget", with([](Design& d) {
         d.strip.r1 = 18 / (2 * kPi);
         d.strip.r2 = 9 / (2 * kPi);
         // The steps grow about inversely with the angle. Some 22,064 million at 1e-07 deg are
         // about 22,064 times the million allowed, so the least angle is about 22,064 times
         // larger, near 0.0022 deg.
         d.strip.cut_angle = 0.0000001 / 180 * kPi;
       }),
       StripFault::kTooManySteps, 0, 0, 0,
       "Cannot build the strip: at a cut angle of 1e-07 deg the cut needs about 22063560216 steps to reach "
       "the "
       "top, but at most 1000000 are allowed; use a cut angle of at least 0.00220683 deg",
       "Cannot build the strip: at a cut angle of 1e-07 deg the cut needs about 22063560216 steps to reach "
       "the "
       "top, but at most 1000000 are allowed; use a cut angle of at least 0.00220683 deg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    const Strip strip = MakeStrip(c.design);
    // Reading the captured text also ends the capture, which has to happen before the next row
    // starts its own, since GoogleTest allows one at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(strip.problem.fault, c.fault);
    EXPECT_EQ(strip.V.rows(), c.vertices);
    // The flat layout has a row for each vertex in space, so the indices in F serve both tables.
    EXPECT_EQ(strip.Vuv.rows(), c.vertices);
    EXPECT_EQ(strip.F.rows(), c.faces);
    EXPECT_EQ(strip.outline.size(), c.outline);
    EXPECT_EQ(strip.N.rows(), 0) << "the normals are the window's";
    EXPECT_EQ(ProblemWords(strip.problem), c.command_line);
    // The wording differs between the readers where the advice names a control: the pointed end
    // row says -equidistant on the command line and the Equidistant turns tick box on the panel.
    EXPECT_EQ(ProblemWords(strip.problem, Reader::kPanel), c.panel);
  }
}

TEST(MakeStrip, TheBudgetsAdviceIsAnAngleThatBuilds)
{
  Design design;
  design.strip.cut_angle = 1e-7 / 180 * kPi;
  const StripProblem problem = MakeStrip(design).problem;
  // Fatal, because the advised angle read below is tied to this fault.
  ASSERT_EQ(problem.fault, StripFault::kTooManySteps);
  ASSERT_GT(problem.least_angle_digits, 0);
  // The advice is in degrees and is fed back as radians. An advised angle rounded down below the
  // true limit would run over the budget again and fail the last check.
  design.strip.cut_angle = problem.least_angle / 180 * kPi;
  // A problem converts to false when there is no fault, so this says that the strip was built.
  EXPECT_FALSE(MakeStrip(design).problem);
}

} // namespace
