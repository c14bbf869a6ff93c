/*
 * Lays out one stretch of the unrolled strip as a paper piece, with cut line, folds, marks and
 * texts, and fills the foot of a page with the design text, a check line and the page count.
 * MakePiece walks rungs a to b of the rims and takes directions, flap flags and glue width from
 * the StripGlue. Lengths are millimetres, with y pointing down the page. TextBand and
 * MakePageTexts both wrap through DesignLines, so the band height follows the lines drawn.
 */
#include "PieceMarks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMarkSize = 3;     // mm: join and piece texts
constexpr double kLeastSize = 2.5;  // mm: page texts, above 7 pt
// An estimate, as no font is measured: centring, right alignment and line wrapping all rest on it.
constexpr double kCharWidth = 0.6;  // of the size, per character
constexpr double kLineGap = 1.25;   // of the size, baseline to baseline
constexpr double kCheckLength = 50; // mm

double Degrees(const Eigen::Vector2d& d)
{
  return std::atan2(d.y(), d.x()) * 180 / kPi;
}

Eigen::MatrixX2d Segment(const Eigen::Vector2d& p, const Eigen::Vector2d& q)
{
  Eigen::MatrixX2d s(2, 2);
  s.row(0) = p;
  s.row(1) = q;
  return s;
}

// Text centred on `centre`, running along `along` (unit).
SheetText CentredText(const std::string& text, const Eigen::Vector2d& centre, const Eigen::Vector2d& along,
                      double size)
{
  SheetText t;
  t.text = text;
  t.size = size;
  t.angle = Degrees(along);
  const Eigen::Vector2d down(-along.y(), along.x()); // below the text on a y-down page
  // The position is the left end of the baseline. Two characters of size 3 count as 3.6 wide, so
  // the text starts 1.8 back from the centre and 1 below it.
  t.at = centre - along * (kCharWidth * size * static_cast<double>(text.size()) / 2) + down * (size / 3);
  return t;
}

Eigen::Vector2d Middle(const StripRims& rims, int j)
{
  return (rims.lower.row(j) + rims.upper.row(j)).transpose() / 2;
}

// The strip's direction at rung j, toward higher rungs.
Eigen::Vector2d Along(const StripGlue& glue, int j)
{
  const Eigen::Vector2d forward = glue.forward.row(j);
  return forward.norm() > 0 ? forward : Eigen::Vector2d(1, 0);
}

// Mark and number of a join at rung j, reaching into the piece by `inward`.
void JoinMark(const StripRims& rims, const StripGlue& glue, int j, double inward, int join, SheetPiece& piece)
{
  // `inward` is 1 at the piece's first rung and -1 at its last; it flips the side of the mark,
  // while the number keeps the strip's reading direction.
  const Eigen::Vector2d middle = Middle(rims, j), into = inward * Along(glue, j);
  piece.marks.push_back(Segment(middle, middle + 4 * into));
  const Eigen::Vector2d rung = rims.upper.row(j) - rims.lower.row(j);
  const Eigen::Vector2d up = rung.norm() > 0 ? Eigen::Vector2d(rung.normalized()) : Eigen::Vector2d(0, -1);
  piece.texts.push_back(
      CentredText(std::to_string(join), middle + 7 * into + up * kMarkSize, Along(glue, j), kMarkSize));
}

} // namespace

// Builds the outline as one walk: lower rim from a to b, the optional tab at rung b, then the
// upper rim back to a, pushed out where flaps are due. The order of the pushes is the order of the
// corners, so a new part must be added at its place in the walk.
void MakePiece(const StripRims& rims, const StripGlue& glue, int a, int b, int number, bool tab,
               SheetPiece& piece)
{
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  piece = SheetPiece();
  piece.number = number;
  const double g = glue.width;
  std::vector<Eigen::Vector2d> cut;
  for (int j = a; j <= b; ++j)
    cut.push_back(rims.lower.row(j));
  if (tab && g > 0) {
    const Eigen::Vector2d lower = rims.lower.row(b), upper = rims.upper.row(b);
    const Eigen::Vector2d out = g * glue.forward.row(b);
    const double length = (upper - lower).norm();
    // Each slant takes one glue width off the rung: with g = 5, a rung of 20 leaves an outer edge
    // of 10. At 10 or less the slants would meet or cross, so the tab becomes a single point.
    if (length > 2 * g) {
      const Eigen::Vector2d slant = g * (upper - lower) / length;
      cut.push_back(lower + out + slant);
      cut.push_back(upper + out - slant);
    } else {
      cut.push_back((lower + upper) / 2 + out);
    }
    piece.folds.push_back(Segment(lower, upper));
  }
  // Flaps over each run of upper rim edges that the next turn covers, their
  // width tapering to nothing within one glue width of the run's ends.
  std::vector<double> reach(b - a + 1, 0.0);
  if (g > 0) {
    int j = a;
    while (j < b) {
      // An edge belongs to a run when either end is flagged, so flags on rungs 4 and 5 alone give
      // the run 3 to 6, if the piece reaches that far.
      if (!(glue.flap[j] || glue.flap[j + 1])) {
        ++j;
        continue;
      }
      const int start = j;
      while (j < b && (glue.flap[j] || glue.flap[j + 1]))
        ++j;
      const double from = glue.upper_distance(start), to = glue.upper_distance(j);
      // Zero at both ends of the run, so the flap meets the plain rim and the tab without a step.
      // With g = 5 and a run from 100 to 130, the distances 102, 115 and 127 give 2, 5 and 3.
      for (int k = start; k <= j; ++k)
        reach[k - a] = std::min({g, glue.upper_distance(k) - from, to - glue.upper_distance(k)});
      piece.folds.push_back(rims.upper.middleRows(start, j - start + 1));
    }
  }
  for (int j = b; j >= a; --j)
    cut.push_back(Eigen::Vector2d(rims.upper.row(j)) + reach[j - a] * glue.upper_normal.row(j).transpose());
  piece.cut.resize(static_cast<Eigen::Index>(cut.size()), 2);
  for (size_t i = 0; i < cut.size(); ++i)
    piece.cut.row(static_cast<Eigen::Index>(i)) = cut[i];

  // Piece 3 carries join 2 at its start and 3 at its end, so pieces numbered in strip order show
  // the same number where they meet. The strip's own two ends get no mark.
  if (a > 0)
    JoinMark(rims, glue, a, 1, number - 1, piece);
  if (b < last)
    JoinMark(rims, glue, b, -1, number, piece);
  const int middle = (a + b + 1) / 2;
  piece.texts.push_back(
      CentredText(std::to_string(number), Middle(rims, middle), Along(glue, middle), kMarkSize + 1));
  // The arrow points at the lower rim, which goes to the cone's bottom end.
  const int quarter = a + (b - a) / 4;
  const Eigen::Vector2d lower = rims.lower.row(quarter),
                        rung = rims.upper.row(quarter) - rims.lower.row(quarter);
  const Eigen::Vector2d up = rung.norm() > 0 ? Eigen::Vector2d(rung.normalized()) : Eigen::Vector2d(0, -1);
  const Eigen::Vector2d along = Along(glue, quarter), side(-up.y(), up.x());
  const Eigen::Vector2d tip = lower + 0.5 * up;
  piece.marks.push_back(Segment(lower + 4 * up, tip));
  Eigen::MatrixX2d head(3, 2);
  head.row(0) = tip + 1.2 * up + 0.8 * side;
  head.row(1) = tip;
  head.row(2) = tip + 1.2 * up - 0.8 * side;
  piece.marks.push_back(head);
  SheetText bottom;
  bottom.text = "bottom";
  bottom.size = kLeastSize;
  bottom.angle = Degrees(along);
  bottom.at = lower + 1.5 * along + 1 * up;
  piece.texts.push_back(bottom);
}

int DesignLines(const std::string& design, double width)
{
  // A width of 190 holds 126 characters, so 200 take 2 lines. An empty design still counts as one
  // line.
  const double characters_per_line = std::floor(width / (kCharWidth * kLeastSize));
  const double characters = static_cast<double>(design.size());
  return std::max(1, static_cast<int>(std::ceil(characters / std::max(characters_per_line, 1.0))));
}

double TextBand(const SheetOptions& options)
{
  const double width = options.paper_width - 2 * options.margin;
  // Must cover what MakePageTexts draws above the bottom margin; one design line gives 7.5 + 3.125
  // + 1 = 11.625.
  return 3 * kLeastSize + DesignLines(options.design, width) * kLineGap * kLeastSize + 1;
}

void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet)
{
  sheet.marks.clear();
  sheet.texts.clear();
  const double left = options.margin, right = options.paper_width - options.margin;
  const double bottom = options.paper_height - options.margin;
  const double width = right - left;
  const int lines = DesignLines(options.design, width);
  const double line = kLineGap * kLeastSize;
  // From the bottom up: the design lines, then the check line with its texts.
  const size_t per_line = static_cast<size_t>(std::floor(width / (kCharWidth * kLeastSize)));
  for (int i = 0; i < lines; ++i) {
    SheetText t;
    t.size = kLeastSize;
    // DesignLines rounds up the same quotient, so the start stays within the design; substr throws
    // when it lies past the end.
    t.text = options.design.substr(static_cast<size_t>(i) * per_line, per_line);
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
