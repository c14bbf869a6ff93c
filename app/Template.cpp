#include "Template.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "Cutout.h"
#include "DxfWriter.h"
#include "MakeSheets.h"
#include "Options.h"
#include "PdfWriter.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "ReplaceFile.h"
#include "StripFacts.h"
#include "StripInputs.h"
#include "SvgWriter.h"

namespace {

// Enough digits to make the same strip again, without the noise of the last.
std::string Exact(double value)
{
  std::ostringstream out;
  out << std::setprecision(10) << value;
  return out.str();
}

std::string Fixed(double value, int decimals)
{
  std::ostringstream out;
  out << std::fixed << std::setprecision(decimals) << value;
  return out.str();
}

// Words on the command line are quoted only when the shell needs it.
std::string ShellWord(const std::string& word)
{
  bool plain = !word.empty();
  for (const char c : word)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) ||
                      std::string("-_.,/=+:@%").find(c) != std::string::npos);
  if (plain)
    return word;
  std::string quoted = "'";
  for (const char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Plural(int count, const char* word)
{
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

std::string CommandLineFor(const Design& design)
{
  const SheetOptions defaults;
  const StripShape& strip = design.strip;
  const SheetOptions& sheet = design.sheet;
  std::string line = "pelvanor " + Exact(2 * kPi * strip.r1) + " " + Exact(2 * kPi * strip.r2) + " " +
                     Exact(strip.h) + " " + Exact(strip.cut_angle / kPi * 180) + " " + ShellWord(design.path);
  if (strip.equidistant)
    line += " -equidistant";
  if (sheet.paper_width != defaults.paper_width || sheet.paper_height != defaults.paper_height)
    line += " -paper=" + Exact(sheet.paper_width) + "x" + Exact(sheet.paper_height);
  if (sheet.margin != defaults.margin)
    line += " -margin=" + Exact(sheet.margin);
  if (sheet.glue != defaults.glue)
    line += " -glue=" + Exact(sheet.glue);
  if (strip.gap >= 0)
    line += " -gap=" + Exact(strip.gap * 10);
  if (design.pieces && FormatOf(design) == TemplateFormat::kPostScriptPages)
    line += " -pieces";
  return line;
}

std::string DesignLine(const Design& design)
{
  const StripShape& strip = design.strip;
  std::ostringstream line;
  line << "Circumferences " << 2 * kPi * strip.r1 << " and " << 2 * kPi * strip.r2 << " cm, height "
       << strip.h << " cm, cut angle " << strip.cut_angle / kPi * 180 << " deg, "
       << (strip.equidistant ? "equidistant turns" : "constant angle") << ", gap "
       << StripGap(strip.h, strip.gap) * 10 << " mm, " << PaperName(design.sheet) << ": "
       << CommandLineFor(design);
  return line.str();
}

void MakeDesignSheets(const Design& design, const Strip& strip, Sheets& sheets)
{
  SheetOptions options = design.sheet;
  options.design = DesignLine(design);
  MakeSheets(strip.V, strip.Vuv, strip.outline, design.strip.h, StripGap(design.strip.h, design.strip.gap),
             options, sheets);
}

std::string FactsLine(const Design& design, const Strip& strip)
{
  StripFacts facts;
  MeasureStrip(strip.V, strip.Vuv, strip.outline, design.strip.h, StripGap(design.strip.h, design.strip.gap),
               static_cast<int>(design.strip.cir_res), facts);
  return "Strip: " + Fixed(facts.turns, 2) + " turns, " + Fixed(facts.length, 1) +
         " cm long along the middle, " + Fixed(facts.least_width, 2) + " to " +
         Fixed(facts.greatest_width, 2) + " cm wide";
}

ConsoleLines WriteTemplate(const Design& design, const Strip& strip, bool& written)
{
  written = false;
  ConsoleLines lines;
  if (strip.Vuv.rows() == 0)
    return lines; // the builder has already said why there is no strip
  const std::string& path = design.path;
  const TemplateFormat format = FormatOf(design);
  if (format == TemplateFormat::kOnePage) {
    const CutoutOutcome outcome = WritePostScriptCutout(path, strip.Vuv, strip.outline, lines);
    written = outcome == CutoutOutcome::kWritten;
    if (outcome == CutoutOutcome::kDoesNotFit) {
      // The way out: the same strip on pages.
      SheetOptions a4;
      Sheets sheets;
      MakeSheets(strip.V, strip.Vuv, strip.outline, design.strip.h,
                 StripGap(design.strip.h, design.strip.gap), a4, sheets);
      lines.push_back("[INFO] This strip needs " + Plural(static_cast<int>(sheets.pages.size()), "page") +
                      " of A4: add -pieces, or write a .pdf, .svg or .dxf file");
    }
    return lines;
  }

  const auto fail = [&](const std::string& reason) {
    lines.push_back("[ERROR] Cannot write the template to \"" + path + "\": " + reason);
    return lines;
  };
  if (strip.outline.empty())
    return fail("the plain cylinder has no strip to cut out");
  Sheets sheets;
  MakeDesignSheets(design, strip, sheets);
  // A cutter follows each outline in one pass: never write one it cannot.
  if (const OutlineProblem problem = TemplateProblem(strip.V, strip.outline, design.strip.h,
                                                     StripGap(design.strip.h, design.strip.gap), sheets))
    return fail(ProblemWords(problem));
  std::string content, error;
  bool made = true;
  switch (format) {
  case TemplateFormat::kPdf:
    made = WritePdfSheets(sheets, content, error);
    break;
  case TemplateFormat::kPostScriptPages:
    made = WritePostScriptSheets(sheets, content, error);
    break;
  case TemplateFormat::kSvg:
    WriteSvgSheets(sheets, content);
    break;
  case TemplateFormat::kDxf:
    made = WriteDxfSheets(sheets, content, error);
    break;
  case TemplateFormat::kOnePage:
    break;
  }
  if (!made)
    return fail(error);
  if (!ReplaceFile(path, content, error))
    return fail(error);
  written = true;
  lines.push_back("Wrote " + path + ": " + Plural(static_cast<int>(sheets.pages.size()), "page") + ", " +
                  Plural(sheets.pieces, "piece") + (sheets.tiled ? ", tiled" : ""));
  lines.push_back(FactsLine(design, strip));
  return lines;
}
