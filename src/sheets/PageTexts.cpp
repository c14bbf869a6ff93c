#include "PageTexts.h"

#include <algorithm>
#include <cmath>

#include "SheetGeometry.h"
#include "TextBoxes.h"

namespace {

constexpr double kOldSize = 2.5;              // mm: the design line's size before the band was fixed
constexpr double kCharWidth = 0.6;            // of the size, per character
constexpr double kRow = 1.25 * kPageTextSize; // baseline to baseline
constexpr double kDescent = 0.75;             // mm below the lowest baseline
constexpr double kBand = 15.5;                // four rows and a gap above them
constexpr double kCheckLength = 50;           // mm
constexpr double kInch = 25.4;                // mm
constexpr double kSample = 5;                 // mm: the legend's line of each kind

SheetText Text(const std::string& text, const Eigen::Vector2d& at)
{
  SheetText t;
  t.size = kPageTextSize;
  t.text = text;
  t.at = at;
  return t;
}

// A check line of `length` from (x, y) with its ticks, and its label
// centred above it, into `sheet`.
void CheckLine(double x, double y, double length, const std::string& label, SheetPage& sheet)
{
  sheet.marks.push_back(Segment(Eigen::Vector2d(x, y), Eigen::Vector2d(x + length, y)));
  for (double end : {x, x + length})
    sheet.marks.push_back(Segment(Eigen::Vector2d(end, y - 1.2), Eigen::Vector2d(end, y + 0.6)));
  SheetText t = Text(label, Eigen::Vector2d(0, y - 0.8));
  t.at.x() = x + (length - TextWidth(t)) / 2;
  sheet.texts.push_back(t);
}

// The legend from `x` on baseline `y`, `gap` mm between its entries, into
// `legend`. Returns where it ends.
double Legend(double x, double y, double gap, SheetNote& legend)
{
  legend = SheetNote();
  const double middle = y - 0.3 * kPageTextSize;
  const auto word = [&](const std::string& text) {
    SheetText t = Text(text, Eigen::Vector2d(x + kSample + 1, y));
    legend.texts.push_back(t);
    x = t.at.x() + TextWidth(t) + gap;
  };
  legend.solid.push_back(Segment(Eigen::Vector2d(x, middle), Eigen::Vector2d(x + kSample, middle)));
  word("cut");
  legend.folds.push_back(Segment(Eigen::Vector2d(x, middle), Eigen::Vector2d(x + kSample, middle)));
  word("fold");
  Eigen::MatrixX2d tint(4, 2);
  tint << x, y - 2, x + kSample, y - 2, x + kSample, y, x, y;
  legend.tints.push_back(tint);
  word("glue");
  return x - gap;
}

} // namespace

void WrapText(const std::string& text, double width, double size, std::vector<std::string>& lines)
{
  lines.clear();
  const int per_line = std::max(1, static_cast<int>(std::floor(width / (kCharWidth * size))));
  size_t start = 0;
  while (start < text.size()) {
    // `per_line` characters on from `start`, as bytes.
    size_t end = start;
    for (int n = 0; end < text.size() && n <= per_line; ++end)
      if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && n++ == per_line)
        break;
    if (end < text.size()) {
      // Break after the last space that fits, its space kept on this line so
      // the lines put together give the text back; a word longer than a
      // line breaks where it must.
      const size_t space = text.rfind(' ', end - 1);
      if (space != std::string::npos && space >= start)
        end = space + 1;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  if (lines.empty())
    lines.push_back("");
}

void WrapDesign(const std::string& design, double width, std::vector<std::string>& lines)
{
  WrapText(design, width, kOldSize, lines);
}

int DesignLines(const std::string& design, double width)
{
  std::vector<std::string> lines;
  WrapDesign(design, width, lines);
  return static_cast<int>(lines.size());
}

int PageLineCharacters(const SheetOptions& options)
{
  const double width = options.paper_width - 2 * options.margin;
  return std::max(1, static_cast<int>(std::floor(width / (kCharWidth * kPageTextSize) + 1e-9)));
}

double TextBand(const SheetOptions&)
{
  return kBand;
}

void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet)
{
  sheet.marks.clear();
  sheet.texts.clear();
  const double left = options.margin, right = options.paper_width - options.margin;
  const double bottom = options.paper_height - options.margin - kDescent;
  const int characters = PageLineCharacters(options);
  // From the bottom up: the command line, the design; without a command
  // line, the design's second line is what the first leaves over.
  std::string upper = options.design, lower = options.command;
  if (options.command.empty()) {
    std::vector<std::string> lines;
    WrapText(options.design, right - left, kPageTextSize, lines);
    upper = lines[0];
    lower.clear();
    for (size_t i = 1; i < lines.size(); ++i)
      lower += lines[i];
  }
  if (!upper.empty())
    sheet.texts.push_back(Text(Shortened(upper, characters), Eigen::Vector2d(left, bottom - kRow)));
  if (!lower.empty())
    sheet.texts.push_back(Text(Shortened(lower, characters), Eigen::Vector2d(left, bottom)));
  const double checks = bottom - 2 * kRow + 0.2;
  CheckLine(left, checks, kCheckLength, "50 mm", sheet);
  CheckLine(left + kCheckLength + 4, checks, kInch, "1 in", sheet);

  const double top = checks - 4;
  SheetText count =
      Text("page " + std::to_string(page) + " of " + std::to_string(pages), Eigen::Vector2d(0, top));
  count.at.x() = right - TextWidth(count);
  sheet.texts.push_back(count);
  // Narrow paper and many pages leave the legend less room between its
  // entries.
  if (Legend(left, top, 3, sheet.legend) > count.at.x() - 2)
    Legend(left, top, 1, sheet.legend);
}
