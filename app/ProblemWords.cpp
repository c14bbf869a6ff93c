/*
 * Turns the fault records of the strip, the sheet options and the cut outline into messages. Each
 * record has its own ProblemWords overload, which switches on the fault and fills in figures
 * carried by the record or the options, and gives an empty string when there is no fault. The
 * reader argument changes only how an input is named, as a command-line option or as a panel
 * field. Where a value is quoted beside the bound it broke, the digits are chosen so that the two
 * do not print alike. No state is kept between calls, so the overloads may be called in any order.
 */
#include "ProblemWords.h"

#include <cmath>
#include <sstream>

#include "Console.h"
#include "Figures.h"
#include "MakeSheets.h"

namespace {

// End 1 is the bottom and any other number is the top, so callers must number the ends 1 and 2.
const char* EndName(int end)
{
  return end == 1 ? "bottom" : "top";
}

// The advice of a cut that needs too many steps.
std::string BudgetAdvice(const StripProblem& p)
{
  // Zero digits mark that there is no cut angle to suggest, which leaves the resolution as the
  // advice.
  if (p.least_angle_digits == 0)
    return Line("use a resolution below ", p.most_resolution, " samples per turn");
  // Without the fixed flag, precision counts significant digits: a least angle of 0.25 with 2
  // digits prints as 0.25.
  std::ostringstream figure;
  figure.precision(p.least_angle_digits);
  figure << p.least_angle;
  return "use a cut angle of at least " + figure.str() + " deg";
}

std::string Steps(double steps)
{
  // Below 1e15 the count is cut to a whole number, so 1234567.8 reads 1234567. Larger counts,
  // infinity and NaN fail the comparison and stay doubles, since casting one that does not fit a
  // long long is undefined.
  return steps < 1e15 ? Line(static_cast<long long>(steps)) : Line(steps);
}

// `value`, refused for lying outside `low` to `high`, with the digits that
// tell it from the nearer of the two.
std::string Beside(double value, double low, double high)
{
  // With a range of 1 to 100, a value of 100.00001 is nearer to 100, so it gets enough digits not
  // to read as 100 itself. A tie goes to `high`.
  return Figure(value, DistinctDigits(value, std::abs(value - low) < std::abs(value - high) ? low : high));
}

// Gives the reason without the "Cannot build the strip: " prefix, which the caller adds. Only the
// pointed end and out of memory cases depend on `reader`.
std::string Why(const StripProblem& p, Reader reader)
{
  switch (p.fault) {
  case StripFault::kNone:
    return "";
  case StripFault::kResolutionBelowOne:
    return Line("the resolution must be at least 1 sample per turn (it is ", p.resolution, ")");
  case StripFault::kRadiusNotFinite:
    return Line("the radii must be finite numbers (r1 = ", p.r1, " cm, r2 = ", p.r2, " cm)");
  case StripFault::kHeightNotFinite:
    return Line("the height must be a finite number (h = ", p.h, " cm)");
  case StripFault::kCutAngleNotFinite:
    return Line("the cut angle must be a finite number (it is ", p.value, ")");
  case StripFault::kHeightNotAboveZero:
    return Line("the height must be above 0 cm (h = ", p.h, " cm)");
  case StripFault::kRadiusNegative:
    return Line("the radii must not be negative (r1 = ", p.r1, " cm, r2 = ", p.r2,
                " cm); give circumferences of 0 cm or more");
  case StripFault::kBothEndsPointed:
    return "at least one circumference must be above 0 cm";
  case StripFault::kHeightOutOfRange:
    return Line("the height must be from ", p.low, " cm to ", p.high, " cm (h = ", Beside(p.h, p.low, p.high),
                " cm)");
  case StripFault::kCircumferenceOutOfRange:
    // Zero is named apart from the range because it makes a pointed end, which is allowed as long
    // as the other end is not pointed too.
    return Line("the circumference of the ", EndName(p.end), " end must be 0 cm or from ", p.low, " cm to ",
                p.high, " cm (it is ", Beside(p.value, p.low, p.high), " cm)");
  case StripFault::kCutAngleOutOfRange:
    return Line("the cut angle must lie above ", p.low, " and at most ", p.high, " deg (it is ",
                Beside(p.value, p.low, p.high), " deg)");
  case StripFault::kPointedEndConstantAngle:
    // The end number completes the radius name, so end 2 reads "r2 = 0 cm".
    return Line("with a pointed end (r", p.end,
                " = 0 cm) the cut never reaches the top; give both circumferences above 0 cm, or ",
                reader == Reader::kPanel ? "tick Equidistant turns" : "use -equidistant");
  case StripFault::kTooManySteps:
    // When the advice quotes a least angle, the angle in use is printed with enough digits to
    // differ from it; otherwise the plain figure will do.
    return Line("at a cut angle of ",
                p.least_angle_digits > 0 ? Figure(p.value, DistinctDigits(p.value, p.least_angle))
                                         : Figure(p.value),
                " deg the cut needs about ", Steps(p.steps), " steps to reach the top, but at most ",
                p.budget, " are allowed; ", BudgetAdvice(p));
  // The braces give `digits` a scope of its own; without them the jump to the next case would pass
  // its initialization, which does not compile.
  case StripFault::kGapTooWide: {
    // Where the console's six digits do not tell the two apart, the rise
    // is rounded down, so that a gap below the figure is below the rise.
    const int digits = DistinctDigits(p.value * 10, p.rise * 10);
    // Gap and rise are held in cm and shown in mm, so a gap of 0.3 reads as 3 mm.
    return Line("a gap of ", Figure(p.value * 10, digits),
                " mm between turns leaves no strip, since the narrowest turn rises only ",
                digits > 6 ? FigureDown(p.rise * 10, digits) : Figure(p.rise * 10),
                " mm; give a gap below that, or a steeper cut angle");
  }
  case StripFault::kOutOfMemory:
    return Line("out of memory for its ", Steps(p.steps), " steps; ",
                reader == Reader::kPanel ? "a steeper Cut angle or fewer Samples per turn"
                                         : "a steeper cut angle or fewer samples per turn",
                " makes a strip of fewer steps");
  }
  // Reached only if the fault is none of the listed values.
  return "";
}

// A named paper with its size; a paper named by its size as it is.
std::string PaperWords(const SheetOptions& options)
{
  const std::string size = Line(options.paper_width, "x", options.paper_height, " mm");
  // A4 becomes "A4 (210x297 mm)", while a paper named "210x297 mm" is not given its size twice.
  return options.paper_name == size ? size : options.paper_name + " (" + size + ")";
}

// The paper as the -paper option gives it: a name, or WIDTHxHEIGHT.
std::string PaperOption(const SheetOptions& options)
{
  const std::string mm = " mm";
  const std::string& name = options.paper_name;
  // "210x297 mm" loses its last three characters and becomes "210x297"; "A4" passes unchanged. The
  // length test comes first because the unsigned subtraction would wrap for a shorter name.
  if (name.size() > mm.size() && name.compare(name.size() - mm.size(), mm.size(), mm) == 0)
    return name.substr(0, name.size() - mm.size());
  return name;
}

// Why paper is too small whatever the margin, both sides against what they
// must exceed, and the paper turned when that would do.
std::string SmallPaperWords(const SheetProblem& problem, const SheetOptions& options, Reader reader)
{
  const double width = options.paper_width, height = options.paper_height;
  // The limits are rounded up, so that a side longer than the printed figure is also longer than
  // the true limit. Each side is paired with its own limit when the digits are chosen.
  std::string words =
      Line("the paper is too small for a template, even with no margin: it must be more than ",
           FigureUp(problem.limit, DistinctDigits(problem.limit, width)), " mm wide and more than ",
           FigureUp(problem.limit2, DistinctDigits(problem.limit2, height)), " mm high (it is ",
           Figure(width, DistinctDigits(problem.limit, width)), " by ",
           Figure(height, DistinctDigits(problem.limit2, height)), " mm)");
  // The swapped paper goes through the same check as the real one, with no margin, as the message
  // says. If the limits were 100 by 150 mm, a 200 by 120 paper would fail on height but pass
  // turned. Any other fault found there does not hold back the hint.
  SheetOptions turned = options;
  turned.paper_width = height;
  turned.paper_height = width;
  turned.margin = 0;
  if (SheetOptionsProblem(turned).fault != SheetFault::kPaperTooSmall)
    words += reader == Reader::kPanel
                 ? Line("; turned, as ", ExactFigure(height), "x", ExactFigure(width), ", it is large enough")
                 : Line("; turned, as -paper=", ExactFigure(height), "x", ExactFigure(width),
                        ", it is large enough");
  return words;
}

} // namespace

std::string ProblemWords(const StripProblem& problem, Reader reader)
{
  return problem ? "Cannot build the strip: " + Why(problem, reader) : "";
}

std::string ProblemWords(const SheetProblem& problem, const SheetOptions& options, Reader reader)
{
  const bool panel = reader == Reader::kPanel;
  // The three prefixes are made before the switch, and each case starts with the one for the input
  // to be changed.
  const std::string paper =
      panel ? "Paper " + options.paper_name + ": " : "-paper=" + PaperOption(options) + ": ";
  const std::string margin = panel ? "Margin " + ExactFigure(options.margin) + " mm: "
                                   : "-margin=" + ExactFigure(options.margin) + ": ";
  const std::string glue = panel ? "Glue flap " + ExactFigure(options.glue) + " mm: "
                                 : "-glue=" + ExactFigure(options.glue) + ": ";
  switch (problem.fault) {
  case SheetFault::kNone:
    return "";
  case SheetFault::kPaperSize:
    return Line(paper, "the paper's width and height must be above 0 and at most ", problem.limit,
                " mm; give a size such as A4, A3, Letter or 210x297");
  case SheetFault::kMarginNegative:
    return margin + "the margin must be 0 mm or more";
  case SheetFault::kPaperTooSmall:
    return paper + SmallPaperWords(problem, options, reader);
  case SheetFault::kMarginTooWide:
    // The limit is a whole number of mm below the true bound, which may be
    // below 1 mm: then only no margin at all is sure to work.
    return Line(margin, "the margin leaves too little printable area on ", PaperWords(options),
                " for pieces and the page texts; ",
                problem.limit >= 1 ? Line("give a margin below ", problem.limit, " mm")
                : panel            ? std::string("give a margin of 0 mm")
                                   : std::string("give -margin=0"));
  case SheetFault::kGlueNegative:
    return glue + "the glue width must be 0 mm or more";
  case SheetFault::kGlueTooWide:
    // The glue limit holds for this paper and margin, so both are named along with it.
    return Line(glue, "flaps that wide leave too little of ", PaperWords(options), " with a margin of ",
                ExactFigure(options.margin), " mm for pieces; give a glue width below ", problem.limit,
                " mm");
  }
  return "";
}

std::string ProblemWords(const OutlineProblem& problem)
{
  // Folding is tested first and returns at once, so the fault, piece, page and point are not used
  // for a folded strip.
  if (problem.folded)
    return Line("from ", problem.height, " cm up the turns rise less than the gap of ", problem.gap * 10,
                " mm between them, so the strip's upper rim lies below its lower one there and it folds over "
                "itself; give a smaller gap or a steeper cut angle; nothing was written");
  const char* flaw = "";
  switch (problem.fault) {
  case OutlineFault::kNone:
    return "";
  case OutlineFault::kTooFewCorners:
    flaw = "has fewer than three corners";
    break;
  case OutlineFault::kRepeatedCorner:
    flaw = "passes the same point twice";
    break;
  case OutlineFault::kSpike:
    flaw = "runs back over itself";
    break;
  case OutlineFault::kCrossing:
    flaw = "crosses itself";
    break;
  }
  // A separate stream keeps the one fixed decimal to the two coordinates: 12.34 reads 12.3, while
  // piece and page print as usual.
  std::ostringstream at;
  at.setf(std::ios::fixed);
  at.precision(1);
  at << problem.at.x() << " mm across and " << problem.at.y() << " mm down";
  return Line("the cut outline of piece ", problem.piece, " on page ", problem.page, " ", flaw, " near ",
              at.str(), " the page, so no cutter could follow it; nothing was written");
}
