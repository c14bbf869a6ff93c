#include "PageTexts.h"

#include <algorithm>
#include <cmath>

#include "SheetGeometry.h"

namespace {

constexpr double kLeastSize = 2.5;  // mm: page texts, above 7 pt
constexpr double kCharWidth = 0.6;  // of the size, per character
constexpr double kLineGap = 1.25;   // of the size, baseline to baseline
constexpr double kCheckLength = 50; // mm

} // namespace

void WrapDesign(const std::string& design, double width, std::vector<std::string>& lines)
{
  lines.clear();
  const size_t per_line =
      std::max<size_t>(1, static_cast<size_t>(std::floor(width / (kCharWidth * kLeastSize))));
  size_t start = 0;
  while (start < design.size()) {
    size_t end = std::min(design.size(), start + per_line);
    if (end < design.size()) {
      // Break after the last space that fits, its space kept on this line so
      // the lines put together give the design back; a word longer than a
      // line breaks where it must.
      const size_t space = design.rfind(' ', end - 1);
      if (space != std::string::npos && space >= start && space + 1 > start)
        end = space + 1;
    }
    lines.push_back(design.substr(start, end - start));
    start = end;
  }
  if (lines.empty())
    lines.push_back("");
}

int DesignLines(const std::string& design, double width)
{
  std::vector<std::string> lines;
  WrapDesign(design, width, lines);
  return static_cast<int>(lines.size());
}

double TextBand(const SheetOptions& options)
{
  const double width = options.paper_width - 2 * options.margin;
  return 3 * kLeastSize + DesignLines(options.design, width) * kLineGap * kLeastSize + 1;
}

void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet)
{
  sheet.marks.clear();
  sheet.texts.clear();
  const double left = options.margin, right = options.paper_width - options.margin;
  const double bottom = options.paper_height - options.margin;
  const double width = right - left;
  std::vector<std::string> wrapped;
  WrapDesign(options.design, width, wrapped);
  const int lines = static_cast<int>(wrapped.size());
  const double line = kLineGap * kLeastSize;
  // From the bottom up: the design lines, then the check line with its texts.
  for (int i = 0; i < lines; ++i) {
    SheetText t;
    t.size = kLeastSize;
    t.text = wrapped[i];
    t.at = Eigen::Vector2d(left, bottom - (lines - 1 - i) * line - 0.5);
    sheet.texts.push_back(t);
  }
  const double y = bottom - lines * line - kLeastSize;
  sheet.marks.push_back(Segment(Eigen::Vector2d(left, y), Eigen::Vector2d(left + kCheckLength, y)));
  sheet.marks.push_back(Segment(Eigen::Vector2d(left, y - 1), Eigen::Vector2d(left, y + 1)));
  sheet.marks.push_back(
      Segment(Eigen::Vector2d(left + kCheckLength, y - 1), Eigen::Vector2d(left + kCheckLength, y + 1)));
  SheetText label;
  label.size = kLeastSize;
  label.text = "50 mm";
  label.at = Eigen::Vector2d(left + kCheckLength + 2, y + kLeastSize / 3);
  sheet.texts.push_back(label);
  SheetText count = label;
  count.text = "page " + std::to_string(page) + " of " + std::to_string(pages);
  count.at.x() = right - kCharWidth * kLeastSize * static_cast<double>(count.text.size());
  sheet.texts.push_back(count);
}
