#include "Commands.h"

#include <algorithm>
#include <cmath>

#include "MakeSheets.h"
#include "Options.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "StripInputs.h"
#include "OutOfMemory.h"
#include "Template.h"

namespace {

// `value` moved by `step` cm, on the nearest multiple of 1e-9 cm: sums of
// tenths drift by an ulp a press, so that 30 steps down from 3 would miss 0
// and 50 from 5 would build a strip of height 1e-15. Decimal figures of
// ordinary use land on the very doubles they name.
double Stepped(double value, double step)
{
  const double moved = value + step;
  const double rounded = std::round(moved * 1e9) / 1e9;
  return std::isfinite(rounded) ? rounded : moved;
}

// The line of a design value as the keys print it.
std::string ValueLine(const Design& design, DesignField field)
{
  const StripShape& s = design.strip;
  switch (field) {
  case DesignField::kBottomCircumference:
    return Line("r1 = ", s.r1);
  case DesignField::kTopCircumference:
    return Line("r2 = ", s.r2);
  case DesignField::kHeight:
    return Line("h = ", s.h);
  case DesignField::kCutAngle:
    return Line("Angle = ", s.cut_angle / kPi, " pi = ", 180 * s.cut_angle / kPi, " deg");
  case DesignField::kSamples:
    return Line("Resolution: ", s.cir_res);
  case DesignField::kEquidistant:
    return Line("Equidistant: ", s.equidistant ? "on" : "off");
  case DesignField::kGap:
    return Line("Gap = ", StripGap(s.h, s.gap) * 10, " mm");
  case DesignField::kGlue:
    return Line("Glue = ", design.sheet.glue, " mm");
  }
  return "";
}

// The cut angle at `a`, kept inside (0, pi/2): an angle at a bound or
// beyond stays one step inside it.
void PutCutAngle(Design& design, double a)
{
  StripShape& s = design.strip;
  if (a >= kPi / 2)
    s.cut_angle = kPi / 2 - kCutAngleStep;
  else if (a <= 0)
    s.cut_angle = kCutAngleStep;
  else
    s.cut_angle = a;
  s.mode = StripMode::kSpiral; // the ring has no cut to give an angle
}

} // namespace

bool SameView(const View& a, const View& b)
{
  return a.showpoints == b.showpoints && a.showembedding == b.showembedding && a.showpages == b.showpages &&
         a.colours == b.colours;
}

ConsoleLines StepRadius(Design& design, int end, int modifier)
{
  const double step = modifier == 0 ? 0.1 : -0.1;
  double& r = end == 1 ? design.strip.r1 : design.strip.r2;
  r = Stepped(r, step);
  return {ValueLine(design, end == 1 ? DesignField::kBottomCircumference : DesignField::kTopCircumference)};
}

ConsoleLines StepHeight(Design& design, int modifier)
{
  design.strip.h = Stepped(design.strip.h, modifier == 0 ? 0.1 : -0.1);
  return {ValueLine(design, DesignField::kHeight)};
}

ConsoleLines StepCutAngle(Design& design, bool up)
{
  const double d = up ? kCutAngleStep : -kCutAngleStep;
  const double angle = design.strip.cut_angle;
  // An angle that is not a number lies beyond the bound the press goes to.
  double a = std::isnan(angle) ? (up ? kPi / 2 : 0) : angle + d;
  // Sums of steps drift by an ulp a press; back on the steps' grid, a walk
  // down from 45 deg meets 0 itself rather than an angle of 1e-17, which
  // no strip can take.
  const double steps = std::round(a / kCutAngleStep);
  if (std::abs(a / kCutAngleStep - steps) < 1e-9)
    a = steps * kCutAngleStep;
  PutCutAngle(design, a);
  return {ValueLine(design, DesignField::kCutAngle)};
}

ConsoleLines StepResolution(Design& design, bool up)
{
  double& cir_res = design.strip.cir_res;
  if (up) {
    // More samples per turn than steps in a strip can never build, and the
    // builder takes the resolution as an int.
    cir_res = std::min(cir_res + 10, static_cast<double>(kStripStepBudget));
  } else {
    cir_res -= 10;
    if (cir_res < 10)
      cir_res = 10;
  }
  return {ValueLine(design, DesignField::kSamples)};
}

ConsoleLines TogglePoints(View& view)
{
  view.showpoints = !view.showpoints;
  return {};
}

ConsoleLines ToggleFlatView(View& view)
{
  view.showembedding = !view.showembedding;
  return {};
}

ConsoleLines TogglePages(View& view)
{
  view.showpages = !view.showpages;
  if (view.showpages)
    view.showembedding = true;
  return {};
}

ConsoleLines SetColours(View& view, StripColours colours)
{
  view.colours = colours;
  return {};
}

ConsoleLines KeyList()
{
  return {"Keys:",
          "   1/!  - increase/decrease radius 1",
          "   2/@  - increase/decrease radius 2",
          "   3/#  - increase/decrease height",
          "   =/-  - increase/decrease cut angle",
          "   [/]  - increase/decrease resolution",
          "   p  - show points",
          "   q  - show embedding"};
}

double FieldValue(const Design& design, DesignField field)
{
  const StripShape& s = design.strip;
  switch (field) {
  case DesignField::kBottomCircumference:
    return 2 * kPi * s.r1;
  case DesignField::kTopCircumference:
    return 2 * kPi * s.r2;
  case DesignField::kHeight:
    return s.h;
  case DesignField::kCutAngle:
    return s.cut_angle / kPi * 180;
  case DesignField::kSamples:
    return s.cir_res;
  case DesignField::kEquidistant:
    return s.equidistant ? 1 : 0;
  case DesignField::kGap:
    return StripGap(s.h, s.gap) * 10;
  case DesignField::kGlue:
    return design.sheet.glue;
  }
  return 0;
}

ConsoleLines SetField(Design& design, DesignField field, double value)
{
  StripShape& s = design.strip;
  switch (field) {
  case DesignField::kBottomCircumference:
    s.r1 = value / (2 * kPi);
    break;
  case DesignField::kTopCircumference:
    s.r2 = value / (2 * kPi);
    break;
  case DesignField::kHeight:
    s.h = value;
    break;
  case DesignField::kCutAngle:
    // The keys never leave (0, pi/2); neither does a typed angle.
    PutCutAngle(design, value / 180 * kPi);
    break;
  case DesignField::kSamples:
    // As with the keys: never more samples than steps a strip may have.
    s.cir_res = std::clamp(std::round(value), 10.0, static_cast<double>(kStripStepBudget));
    break;
  case DesignField::kEquidistant:
    s.equidistant = value != 0;
    break;
  case DesignField::kGap:
    s.gap = std::max(0.0, value) / 10;
    break;
  case DesignField::kGlue:
    design.sheet.glue = std::max(0.0, value);
    // As -glue on the command line: a PostScript template goes on pages.
    design.page_options_given = true;
    break;
  }
  return {ValueLine(design, field)};
}

namespace {

std::string ImageLine(const Design& design)
{
  return "Image: " + (design.image.empty() ? std::string("none") : design.image);
}

std::string ImageFitLine(const Design& design)
{
  return std::string("Image fit: ") + (design.image_fit == PictureFit::kTile ? "tile" : "stretch");
}

} // namespace

ConsoleLines ChangeLines(const Design& from, const Design& to)
{
  const StripShape &a = from.strip, &b = to.strip;
  ConsoleLines lines;
  const auto field = [&](bool changed, DesignField f) {
    if (changed)
      lines.push_back(ValueLine(to, f));
  };
  field(!SameValue(a.r1, b.r1), DesignField::kBottomCircumference);
  field(!SameValue(a.r2, b.r2), DesignField::kTopCircumference);
  field(!SameValue(a.h, b.h), DesignField::kHeight);
  field(!SameValue(a.cut_angle, b.cut_angle) || a.mode != b.mode, DesignField::kCutAngle);
  field(!SameValue(a.cir_res, b.cir_res), DesignField::kSamples);
  field(a.equidistant != b.equidistant, DesignField::kEquidistant);
  field(!SameValue(a.gap, b.gap), DesignField::kGap);
  field(!SameValue(from.sheet.glue, to.sheet.glue), DesignField::kGlue);
  if (from.sheet.paper_name != to.sheet.paper_name ||
      !SameValue(from.sheet.paper_width, to.sheet.paper_width) ||
      !SameValue(from.sheet.paper_height, to.sheet.paper_height))
    lines.push_back(PaperLine(to));
  if (!SameValue(from.sheet.margin, to.sheet.margin))
    lines.push_back(Line("Margin = ", to.sheet.margin, " mm"));
  if (from.path != to.path)
    lines.push_back("File: " + to.path);
  if (from.image != to.image)
    lines.push_back(ImageLine(to));
  if (from.image_fit != to.image_fit)
    lines.push_back(ImageFitLine(to));
  return lines;
}

ConsoleLines SetImage(Design& design, const std::string& path)
{
  design.image = path;
  return {ImageLine(design)};
}

ConsoleLines SetImageFit(Design& design, PictureFit fit)
{
  design.image_fit = fit;
  return {ImageFitLine(design)};
}

std::string PaperLine(const Design& design)
{
  return "Paper: " + PaperName(design.sheet);
}

ConsoleLines SetPath(Design& design, const std::string& path)
{
  design.path = path;
  return {"File: " + path};
}

ConsoleLines SetPaper(Design& design, const std::string& paper, double margin, std::string& message)
{
  SheetOptions options = design.sheet;
  std::string said, shown;
  if (!ReadPaper(paper, "paper \"" + paper + "\"", options, said)) {
    SheetOptions unchanged = options;
    ReadPaper(paper, "Paper \"" + paper + "\"", unchanged, shown);
  } else {
    options.margin = margin;
    const SheetProblem problem = SheetOptionsProblem(options);
    said = ProblemWords(problem, options);
    shown = ProblemWords(problem, options, Reader::kPanel);
  }
  if (!said.empty()) {
    message = "[ERROR] " + shown;
    return {"[ERROR] " + said};
  }
  const Design before = design;
  design.sheet = options;
  design.page_options_given = true;
  message.clear();
  // A paper taken again as it was still says so: the edit was seen.
  ConsoleLines lines = ChangeLines(before, design);
  if (lines.empty())
    lines.push_back(PaperLine(design));
  return lines;
}

ConsoleLines SaveTemplate(const Design& design, const Strip& strip, std::string& message)
{
  if (strip.problem) {
    message = "[ERROR] " + ProblemWords(strip.problem);
    return {message};
  }
  bool written = false;
  ConsoleLines lines = WriteTemplateWithinMemory(design, strip, written);
  if (written && lines.empty())
    lines.push_back("Wrote " + design.path);
  message = lines.empty() ? "[ERROR] Nothing was written to \"" + design.path + "\"" : lines.front();
  return lines;
}
