#include "Template.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "Cutout.h"
#include "CutoutPicture.h"
#include "DxfWriter.h"
#include "MakeSheets.h"
#include "Options.h"
#include "Overview.h"
#include "PageTexts.h"
#include "PagePictures.h"
#include "PdfWriter.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "ReplaceFile.h"
#include "SheetStyle.h"
#include "StripFacts.h"
#include "StripInputs.h"
#include "SvgWriter.h"
#include "TextBoxes.h"
#include "TemplateBounds.h"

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

// The paper as the command line names it: its name when it has one
// (`letter`), else WIDTHxHEIGHT in mm.
std::string PaperWord(const SheetOptions& sheet)
{
  std::string name = sheet.paper_name;
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  SheetOptions named;
  std::string error;
  if (name.find('x') == std::string::npos && ReadPaper(name, "", named, error) &&
      named.paper_width == sheet.paper_width && named.paper_height == sheet.paper_height)
    return name;
  return Exact(sheet.paper_width) + "x" + Exact(sheet.paper_height);
}

// The last part of `path`, after its last slash (all of it when that leaves
// nothing).
std::string BaseName(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base.empty() ? path : base;
}

// The command line of `design` with `name` for its file and `image` for
// its picture's.
std::string CommandLineNaming(const Design& design, const std::string& name, const std::string& image)
{
  const SheetOptions defaults;
  const StripShape& strip = design.strip;
  const SheetOptions& sheet = design.sheet;
  std::string line = "pelvanor " + Exact(2 * kPi * strip.r1) + " " + Exact(2 * kPi * strip.r2) + " " +
                     Exact(strip.h) + " " + Exact(strip.cut_angle / kPi * 180) + " " + ShellWord(name);
  if (strip.equidistant)
    line += " -equidistant";
  if (sheet.paper_width != defaults.paper_width || sheet.paper_height != defaults.paper_height)
    line += " -paper=" + PaperWord(sheet);
  if (sheet.margin != defaults.margin)
    line += " -margin=" + Exact(sheet.margin);
  if (sheet.glue != defaults.glue)
    line += " -glue=" + Exact(sheet.glue);
  if (strip.gap >= 0)
    line += " -gap=" + Exact(strip.gap * 10);
  if (design.pieces && FormatOf(design) == TemplateFormat::kPostScriptPages)
    line += " -pieces";
  if (!design.overview)
    line += " -nooverview";
  if (design.max_pages != Design().max_pages)
    line += " -maxpages=" + std::to_string(design.max_pages);
  if (!design.image.empty())
    line += " " + ShellWord("-image=" + image);
  if (!design.image.empty() && design.image_fit == PictureFit::kTile)
    line += " -image-fit=tile";
  return line;
}

// `name` of `characters` characters at most, its middle cut out with "…"
// so that its start and its extension stay.
std::string MiddleShortened(const std::string& name, int characters)
{
  const int length = TextCharacters(name);
  if (length <= characters)
    return name;
  const size_t dot = name.find_last_of('.');
  const int tail = dot == std::string::npos ? 0 : std::min(TextCharacters(name.substr(dot)), characters / 2);
  const std::string start = Shortened(name, std::max(characters - tail, 1));
  if (tail == 0)
    return start;
  // The end's `tail` characters, as bytes.
  size_t from = name.size();
  for (int n = 0; from > 0 && n < tail;)
    if ((static_cast<unsigned char>(name[--from]) & 0xC0) != 0x80)
      ++n;
  return start + name.substr(from);
}

} // namespace

std::string CommandLineFor(const Design& design)
{
  return CommandLineNaming(design, design.path, design.image);
}

std::string DesignLine(const Design& design)
{
  const StripShape& strip = design.strip;
  std::ostringstream line;
  line << "Circumferences " << 2 * kPi * strip.r1 << " and " << 2 * kPi * strip.r2 << " cm, height "
       << strip.h << " cm, cut angle " << strip.cut_angle / kPi * 180 << " deg, "
       << (strip.equidistant ? "equidistant turns" : "constant angle") << ", gap "
       << StripGap(strip.h, strip.gap) * 10 << " mm, paper " << PaperWord(design.sheet);
  return SheetLine(line.str());
}

std::string PageCommandLine(const Design& design, int characters)
{
  // The name as the page shows it: a name that is not UTF-8 shows its bad
  // bytes as U+FFFD, and the band counts what it shows.
  const std::string name = SheetLine(BaseName(design.path));
  // The picture by its base name too: the page is reprinted where it lies.
  const std::string image = SheetLine(BaseName(design.image));
  std::string line = SheetLine(CommandLineNaming(design, name, image));
  const int over = TextCharacters(line) - characters;
  // The name gives way first, then (quotes and all) the line's end.
  for (int cut = over; cut > 0 && cut < TextCharacters(name); ++cut) {
    line = SheetLine(CommandLineNaming(design, MiddleShortened(name, TextCharacters(name) - cut), image));
    if (TextCharacters(line) <= characters)
      return line;
  }
  return Shortened(line, characters);
}

void MakeDesignSheets(const Design& design, const Strip& strip, Sheets& sheets)
{
  SheetOptions options = design.sheet;
  options.design = DesignLine(design);
  options.command = PageCommandLine(design, PageLineCharacters(options));
  MakeSheets(strip.V, strip.Vuv, strip.outline, design.strip.h, StripGap(design.strip.h, design.strip.gap),
             options, sheets);
  if (design.overview)
    AddOverview(strip.Vuv, strip.outline, options, sheets);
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
  if (const ConsoleLines refused = RefusedTemplate(design, strip); !refused.empty())
    return refused; // too narrow to cut, or too large to lay out
  ConsoleLines lines;
  if (strip.Vuv.rows() == 0)
    return lines; // the builder has already said why there is no strip
  const std::string& path = design.path;
  const TemplateFormat format = FormatOf(design);
  if (format == TemplateFormat::kOnePage) {
    // The picture, when there is one, goes under the strip's lines.
    std::string under;
    if (!design.image.empty() && !strip.outline.empty() && CutoutProblem(strip.Vuv).empty()) {
      TemplatePicture picture;
      if (const PictureProblem problem = LoadTemplatePicture(design, strip, nullptr, picture)) {
        lines.push_back(PictureProblemLine(problem));
        return lines;
      }
      under = CutoutPicturePostScript(strip.Vuv, strip.outline, picture);
    }
    const CutoutOutcome outcome = WritePostScriptCutout(path, strip.Vuv, strip.outline, lines, under);
    written = outcome == CutoutOutcome::kWritten;
    if (outcome == CutoutOutcome::kDoesNotFit)
      lines.push_back(WayOutLine(design, strip)); // the way out: the same strip on pages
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
  // The picture is read before the file is touched: a bad one leaves the
  // earlier template as it was. A DXF has no room for it.
  TemplatePicture loaded;
  const TemplatePicture* picture = nullptr;
  if (!design.image.empty() && format != TemplateFormat::kDxf) {
    if (const PictureProblem problem = LoadTemplatePicture(design, strip, &sheets, loaded)) {
      lines.push_back(PictureProblemLine(problem));
      return lines;
    }
    picture = &loaded;
  }
  // Each writer puts the file into its place as it draws it, a page at a
  // time, so that no format holds a whole template.
  ContentWriter write;
  switch (format) {
  case TemplateFormat::kPdf:
    write = [&](const ContentSink& put, std::string& e) { return WritePdfSheets(sheets, put, e, picture); };
    break;
  case TemplateFormat::kPostScriptPages:
    write = [&](const ContentSink& put, std::string& e) {
      return WritePostScriptSheets(sheets, put, e, picture);
    };
    break;
  case TemplateFormat::kSvg:
    write = [&](const ContentSink& put, std::string&) { return WriteSvgSheets(sheets, put, picture); };
    break;
  case TemplateFormat::kDxf:
    write = [&](const ContentSink& put, std::string& e) { return WriteDxfSheets(sheets, put, e); };
    break;
  case TemplateFormat::kOnePage:
    break;
  }
  std::string error;
  if (!ReplaceFileWith(path, write, error))
    return fail(error);
  written = true;
  // An overview on a page of its own is no page of pieces.
  const int pages = static_cast<int>(sheets.pages.size()) - (sheets.overview_alone ? 1 : 0);
  lines.push_back("Wrote " + path + ": " + Plural(pages, "page") +
                  (sheets.overview_alone ? " + overview" : "") + ", " + Plural(sheets.pieces, "piece") +
                  (sheets.tiled ? ", tiled" : ""));
  lines.push_back(FactsLine(design, strip));
  if (!design.image.empty() && format == TemplateFormat::kDxf)
    lines.push_back("[INFO] A DXF holds cut lines only: the picture is not in " + path);
  return lines;
}
