/*
 * Applies the panel's edits to the program's global design state and reports back from it. An
 * edited value is converted to the stored unit, printed and followed by a rebuild, while a new
 * paper is only stored. UpdateFacts notices either change because the values are part of
 * DesignKey, and only then measures and lays out again. The outline is not kept between calls, so
 * saving and measuring each build the strip anew.
 */
#include "DesignEdits.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Console.h"
#include "Interaction.h"
#include "Options.h"
#include "Pelvanor.h"
#include "State.h"
#include "Strip.h"
#include "Template.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The rebuild every key makes, so that an edit shows what a key would.
std::string Rebuild()
{
  std::vector<int> outline;
  const std::string problem = BuildStrip(outline);
  // Runs after a refusal too, so the viewer is updated whichever way the build went.
  MeshUpdate();
  return problem;
}

} // namespace

double DesignValue(DesignField field)
{
  switch (field) {
  case DesignField::kBottomCircumference:
    return 2 * kPi * r1;
  case DesignField::kTopCircumference:
    return 2 * kPi * r2;
  case DesignField::kHeight:
    return h;
  case DesignField::kCutAngle:
    return cut_angle / kPi * 180;
  case DesignField::kSamples:
    return cir_res;
  case DesignField::kEquidistant:
    return equidistant ? 1 : 0;
  case DesignField::kGap:
    // `gap` is held in cm and shown in mm, so a used gap of 0.2 reads as 2.
    return StripGap(h, gap) * 10;
  case DesignField::kGlue:
    return sheet_options.glue;
  }
  return 0;
}

std::string EditDesign(DesignField field, double value)
{
  switch (field) {
  case DesignField::kBottomCircumference:
    // The panel speaks of circumferences, the state holds radii: 31.4 cm becomes a radius of about
    // 5.
    r1 = value / (2 * kPi);
    PrintKeyLine('1');
    break;
  case DesignField::kTopCircumference:
    r2 = value / (2 * kPi);
    PrintKeyLine('2');
    break;
  case DesignField::kHeight:
    h = value;
    PrintKeyLine('3');
    break;
  case DesignField::kCutAngle: {
    // The keys never leave (0, pi/2); neither does a typed angle.
    const double a = value / 180 * kPi;
    // 90 degrees gives exactly kPi / 2 and so ends one step below it; 0 or less ends at one step;
    // 45 passes unchanged as about 0.785.
    cut_angle = a >= kPi / 2 ? kPi / 2 - cut_angle_step : a <= 0 ? cut_angle_step : a;
    PrintKeyLine('=');
    break;
  }
  case DesignField::kSamples:
    // As with the keys: never more samples than steps a strip may have.
    cir_res = std::clamp(std::round(value), 10.0, static_cast<double>(kStripStepBudget));
    PrintKeyLine(']');
    break;
  case DesignField::kEquidistant:
    equidistant = value != 0;
    PrintLine("Equidistant: ", equidistant ? "on" : "off");
    break;
  case DesignField::kGap:
    gap = std::max(0.0, value) / 10;
    PrintLine("Gap = ", gap * 10, " mm");
    break;
  case DesignField::kGlue:
    sheet_options.glue = std::max(0.0, value);
    // As -glue on the command line: a PostScript template goes on pages.
    page_options_given = true;
    PrintLine("Glue = ", sheet_options.glue, " mm");
    break;
  }
  return Rebuild();
}

std::string EditPaper(const std::string& paper, double margin)
{
  // Paper and margin are tried on a copy and checked together, so a good paper with a bad margin
  // changes neither.
  SheetOptions options = sheet_options;
  std::string error;
  if (ReadPaper(paper, "paper \"" + paper + "\"", options, error)) {
    options.margin = margin;
    error = SheetOptionsProblem(options);
  }
  if (!error.empty()) {
    PrintLine("[ERROR] ", error);
    return "[ERROR] " + error;
  }
  sheet_options = options;
  page_options_given = true;
  return "";
}

std::string SaveDesign(const std::string& path)
{
  std::vector<int> outline;
  const std::string problem = BuildStrip(outline);
  if (!problem.empty())
    return "[ERROR] " + problem;
  std::string report;
  const bool written = WriteTemplate(path, outline, report);
  if (written && report.empty()) {
    report = "Wrote " + path;
    PrintLine(report);
  }
  // Reached when the writer failed without giving a reason; this line is returned but not printed.
  if (report.empty())
    report = "[ERROR] Nothing was written to \"" + path + "\"";
  return report;
}

std::string DesignKey(const std::string& path)
{
  std::ostringstream key;
  // 17 significant digits tell any two different doubles apart; the default 6 would give 0.1 and
  // 0.10000001 the same key, and the edit would go unnoticed. The path comes last, so spaces in it
  // cannot be mistaken for another field.
  key.precision(17);
  key << r1 << ' ' << r2 << ' ' << h << ' ' << cut_angle << ' ' << cir_res << ' ' << equidistant << ' ' << gap
      << ' ' << sheet_options.paper_width << ' ' << sheet_options.paper_height << ' ' << sheet_options.margin
      << ' ' << sheet_options.glue << ' ' << path;
  return key.str();
}

bool UpdateFacts(DesignFacts& facts, const std::string& path)
{
  const std::string key = DesignKey(path);
  if (key == facts.key)
    return false;
  facts = DesignFacts();
  // Stored before the early returns below, so a refused design is also remembered and the next
  // call with the same key does no work.
  facts.key = key;
  // A refused design has no strip and has been reported; building it again
  // would only repeat the error line.
  facts.faces = static_cast<int>(F.rows());
  if (F.rows() == 0)
    return true;
  std::vector<int> outline;
  facts.built = BuildStrip(outline).empty();
  if (!facts.built)
    return true;
  MeasureStrip(V, Vuv, outline, h, StripGap(h, gap), static_cast<int>(cir_res), facts.strip);
  facts.problem = SheetOptionsProblem(sheet_options);
  // Replaces any paper problem found just above: without an outline no choice of paper would give
  // pages.
  if (outline.empty())
    facts.problem = "the plain cylinder has no strip to cut out";
  if (facts.problem.empty())
    MakeCurrentSheets(outline, path, facts.sheets);
  return true;
}
