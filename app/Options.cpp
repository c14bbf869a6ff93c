/*
 * Turns one command-line argument at a time into settings of a Design. ReadOption splits the
 * argument at its first equals sign and picks a branch by name; it returns true for a name it
 * knows even when the value is refused, so the caller must look at `error` as well. Lengths and
 * paper sides go through ReadMillimetres, which asks DecimalComma about a comma; OptionReading
 * uses that same function, so its warning shows the text that is really parsed. `error` must be
 * empty on entry, because success of a length is judged by its being empty still.
 */
#include "Options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Console.h"

namespace {

struct NamedPaper {
  const char* name;
  const char* shown;
  double width, height; // mm, portrait
};

constexpr NamedPaper kPapers[] = {
    {"a4", "A4", 210, 297},           {"a3", "A3", 297, 420},
    {"a5", "A5", 148, 210},           {"letter", "Letter", 215.9, 279.4},
    {"legal", "Legal", 215.9, 355.6},
};

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte above
// 127 can be.
std::string Lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A length in mm, the whole text and nothing else, in decimals: a decimal
// comma is read as a point, as many users type it, while the hexadecimal
// that strtod would take (0x10 for 16) is no length anyone writes.
bool ReadMillimetres(const std::string& given, double& value)
{
  const std::string point = DecimalComma(given);
  const std::string& text = point.empty() ? given : point;
  // strtod would skip leading white space by itself, so it is refused here. The sign is let
  // through: "-5" reads as -5 and the range is the caller's to check.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) ||
      text.find_first_of("xX") != std::string::npos)
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end) + 0.0; // -0 is 0
  // With no number at all `end` stays at the first character, so "abc" fails here just as "5mm"
  // does. An overflow such as 1e999 gives infinity and fails too. `value` is written even on
  // failure, so callers pass a local.
  return *end == '\0' && std::isfinite(value);
}

// A whole number of pages from 1 to kMostMaxPages, in decimal digits alone.
bool ReadPageCount(const std::string& text, int& value)
{
  // Six characters are enough for kMostMaxPages and keep strtol far from overflow, even where long
  // has 32 bits. Leading zeros count towards the six.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long count = std::strtol(text.c_str(), nullptr, 10);
  if (count < 1 || count > kMostMaxPages)
    return false;
  value = static_cast<int>(count);
  return true;
}

// `text` with each of its sides (of WIDTHxHEIGHT, or the whole) read as
// ReadMillimetres reads it: the decimal comma as a point.
std::string WithPoints(const std::string& text, bool paper)
{
  const size_t x = paper ? text.find_first_of("xX") : std::string::npos;
  // Each side is converted by itself, since DecimalComma refuses two commas: "21,5x29,7" becomes
  // "21.5x29.7". The separator is put back as typed, so a capital X alone causes no warning.
  if (x != std::string::npos)
    return WithPoints(text.substr(0, x), false) + text[x] + WithPoints(text.substr(x + 1), false);
  const std::string point = DecimalComma(text);
  return point.empty() ? text : point;
}

std::string Format(double value)
{
  std::ostringstream out;
  out << value;
  return out.str();
}

} // namespace

// Nobody means 18 by "18,85".
std::string DecimalComma(const std::string& text)
{
  const size_t comma = text.find(',');
  const auto digit = [&](size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
  };
  // The test for a comma at 0 comes before the look at comma - 1, which would wrap round. "18,85"
  // gives "18.85", while ",5", "5," and "1,2,3" give "".
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos || comma == 0 ||
      !digit(comma - 1) || !digit(comma + 1))
    return "";
  std::string point = text;
  point[comma] = '.';
  return point;
}

bool ReadPaper(const std::string& text, const std::string& option, SheetOptions& options, std::string& error)
{
  const std::string name = Lower(text);
  for (const NamedPaper& paper : kPapers) {
    if (name == paper.name) {
      options.paper_name = paper.shown;
      options.paper_width = paper.width;
      options.paper_height = paper.height;
      return true;
    }
  }
  // The text is split at its first x. In "10x20x30" the second side would be "20x30", which
  // ReadMillimetres refuses for its x, so the whole is reported as unknown paper.
  const size_t x = name.find('x');
  double width = 0, height = 0;
  if (x != std::string::npos && ReadMillimetres(name.substr(0, x), width) &&
      ReadMillimetres(name.substr(x + 1), height)) {
    // Both bounds are allowed values. Sides that read well but lie outside get their own message
    // rather than the one for unknown paper.
    if (width >= 10 && height >= 10 && width <= kLargestPaperSide && height <= kLargestPaperSide) {
      // The name shows six significant digits while the sides keep full precision: 1234.567 is
      // named 1234.57. The sides stay in the order given, so a wide paper is not turned to
      // portrait.
      options.paper_name = Format(width) + "x" + Format(height) + " mm";
      options.paper_width = width;
      options.paper_height = height;
      return true;
    }
    error = option + ": a paper must measure from 10 to 10000 mm each way; give WIDTHxHEIGHT in mm, such as "
                     "305x305";
    return false;
  }
  error = option + ": unknown paper; give a4, a3, a5, letter, legal or WIDTHxHEIGHT in mm, such as 305x305";
  return false;
}

std::string PaperName(const SheetOptions& options)
{
  return options.paper_name;
}

std::string OptionReading(const std::string& arg)
{
  const size_t equals = arg.find('=');
  if (equals == std::string::npos)
    return "";
  const std::string name = arg.substr(0, equals), value = arg.substr(equals + 1);
  // Only options that hold lengths are looked at; a comma in a picture's file name is left alone
  // and brings no warning.
  if (name != "-paper" && name != "-margin" && name != "-glue" && name != "-gap")
    return "";
  const std::string read = WithPoints(value, name == "-paper");
  return read == value ? "" : "[WARNING] \"" + arg + "\" is read as " + name + "=" + read;
}

bool ReadOption(const std::string& arg, Design& design, bool& noviewer, std::string& error)
{
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  const bool has_value = equals != std::string::npos;
  const std::string value = has_value ? arg.substr(equals + 1) : "";
  // Returns true in both cases, meaning that the option was recognised; a value given to a flag
  // sets `error` and leaves `target` as it was.
  const auto flag = [&](bool& target) {
    if (has_value) {
      error = arg + ": " + name + " takes no value; give it as " + name;
      return true;
    }
    target = true;
    return true;
  };
  // A length in mm of 0 or more, for -margin, -glue and -gap: whether it
  // was taken into `target`.
  const auto length = [&](const char* what, double& target) {
    double mm = 0;
    if (!has_value || !ReadMillimetres(value, mm))
      error = arg + ": " + what + " must be a number of mm, such as " + name + "=5";
    else if (mm < 0)
      error = arg + ": " + what + " must be 0 mm or more";
    else
      target = mm;
    return error.empty();
  };

  if (name == "-noviewer")
    return flag(noviewer);
  if (name == "-pieces")
    return flag(design.pieces);
  if (name == "-nooverview") {
    // `none` stays false when a value was wrongly given, so the overview setting then survives
    // unchanged.
    bool none = false;
    flag(none);
    design.overview = design.overview && !none;
    return true;
  }
  if (name == "-paper") {
    if (!has_value)
      error = arg + ": give the paper, such as -paper=a4, -paper=letter or -paper=305x305";
    else if (ReadPaper(value, arg, design.sheet, error))
      design.page_options_given = true;
    return true;
  }
  if (name == "-margin") {
    // With |= a refused margin cannot clear the mark that an earlier page option has set.
    design.page_options_given |= length("the margin", design.sheet.margin);
    return true;
  }
  if (name == "-glue") {
    design.page_options_given |= length("the glue width", design.sheet.glue);
    return true;
  }
  if (name == "-maxpages") {
    if (!has_value || !ReadPageCount(value, design.max_pages))
      error = Line(arg, ": the most pages must be a whole number from 1 to ", kMostMaxPages,
                   ", such as -maxpages=5000");
    return true;
  }
  if (name == "-image") {
    if (!has_value || value.empty())
      error = arg + ": give the picture's file, such as -image=picture.jpg";
    else
      design.image = value;
    return true;
  }
  if (name == "-image-fit") {
    if (value == "stretch")
      design.image_fit = PictureFit::kStretch;
    else if (value == "tile")
      design.image_fit = PictureFit::kTile;
    else
      error = arg + ": the picture's fit must be stretch or tile, such as -image-fit=tile";
    return true;
  }
  if (name == "-gap") {
    double mm = 0;
    if (length("the gap between turns", mm))
      design.strip.gap = mm / 10;
    return true;
  }
  return false;
}
