#include "Template.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "Console.h"
#include "Cutout.h"
#include "DxfWriter.h"
#include "Options.h"
#include "PdfWriter.h"
#include "Pelvanor.h"
#include "State.h"
#include "SvgWriter.h"

namespace {

constexpr double kPi = 3.141592653589793;

bool EndsWith(const std::string& path, const std::string& extension)
{
  if (path.size() < extension.size())
    return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    const char c = path[path.size() - extension.size() + i];
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(c))) != extension[i])
      return false;
  }
  return true;
}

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

TemplateFormat FormatOf(const std::string& path)
{
  if (EndsWith(path, ".pdf"))
    return TemplateFormat::kPdf;
  if (EndsWith(path, ".svg"))
    return TemplateFormat::kSvg;
  if (EndsWith(path, ".dxf"))
    return TemplateFormat::kDxf;
  return pieces || page_options_given ? TemplateFormat::kPostScriptPages : TemplateFormat::kOnePage;
}

std::string CommandLineFor(const std::string& path)
{
  const SheetOptions defaults;
  std::string line = "pelvanor " + Exact(2 * kPi * r1) + " " + Exact(2 * kPi * r2) + " " + Exact(h) + " " +
                     Exact(cut_angle / kPi * 180) + " " + ShellWord(path);
  if (equidistant)
    line += " -equidistant";
  if (sheet_options.paper_width != defaults.paper_width ||
      sheet_options.paper_height != defaults.paper_height)
    line += " -paper=" + Exact(sheet_options.paper_width) + "x" + Exact(sheet_options.paper_height);
  if (sheet_options.margin != defaults.margin)
    line += " -margin=" + Exact(sheet_options.margin);
  if (sheet_options.glue != defaults.glue)
    line += " -glue=" + Exact(sheet_options.glue);
  if (gap >= 0)
    line += " -gap=" + Exact(gap * 10);
  if (pieces && FormatOf(path) == TemplateFormat::kPostScriptPages)
    line += " -pieces";
  return line;
}

std::string DesignLine(const std::string& path)
{
  std::ostringstream line;
  line << "Circumferences " << 2 * kPi * r1 << " and " << 2 * kPi * r2 << " cm, height " << h
       << " cm, cut angle " << cut_angle / kPi * 180 << " deg, "
       << (equidistant ? "equidistant turns" : "constant angle") << ", gap " << StripGap(h, gap) * 10
       << " mm, " << PaperName(sheet_options) << ": " << CommandLineFor(path);
  return line.str();
}

void MakeCurrentSheets(const std::vector<int>& outline, const std::string& path, Sheets& sheets)
{
  SheetOptions options = sheet_options;
  options.design = DesignLine(path);
  MakeSheets(V, Vuv, outline, h, StripGap(h, gap), options, sheets);
}

std::string FactsLine(const std::vector<int>& outline)
{
  StripFacts facts;
  MeasureStrip(V, Vuv, outline, h, StripGap(h, gap), static_cast<int>(cir_res), facts);
  return "Strip: " + Fixed(facts.turns, 2) + " turns, " + Fixed(facts.length, 1) +
         " cm long along the middle, " + Fixed(facts.least_width, 2) + " to " +
         Fixed(facts.greatest_width, 2) + " cm wide";
}

bool WriteTemplate(const std::string& path, const std::vector<int>& outline, std::string& report)
{
  report.clear();
  if (Vuv.rows() == 0)
    return false; // the builder has already said why there is no strip
  const auto say = [&](const std::string& line) {
    if (report.empty())
      report = line;
    PrintLine(line);
  };
  const TemplateFormat format = FormatOf(path);
  if (format == TemplateFormat::kOnePage) {
    if (WritePostScriptCutout(path, Vuv, outline, &report))
      return true;
    if (report.rfind("[ERROR] Cannot fit ", 0) == 0) {
      // The way out: the same strip on pages.
      SheetOptions a4;
      Sheets sheets;
      MakeSheets(V, Vuv, outline, h, StripGap(h, gap), a4, sheets);
      say("[INFO] This strip needs " + Plural(static_cast<int>(sheets.pages.size()), "page") +
          " of A4: add -pieces, or write a .pdf, .svg or .dxf file");
    }
    return false;
  }

  const auto fail = [&](const std::string& reason) {
    say("[ERROR] Cannot write the template to \"" + path + "\": " + reason);
    return false;
  };
  if (outline.empty())
    return fail("the plain cylinder has no strip to cut out");
  Sheets sheets;
  MakeCurrentSheets(outline, path, sheets);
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
  say("Wrote " + path + ": " + Plural(static_cast<int>(sheets.pages.size()), "page") + ", " +
      Plural(sheets.pieces, "piece") + (sheets.tiled ? ", tiled" : ""));
  say(FactsLine(outline));
  return true;
}
