#include "TileMarks.h"

#include <algorithm>
#include <cmath>

#include "PageTexts.h"
#include "Pi.h"
#include "PolygonClipping.h"
#include "SheetGeometry.h"
#include "TextBoxes.h"

namespace {

constexpr double kClearance = 1;        // mm from outlines and tile edges
constexpr double kCross = 2.5;          // mm, half the arm of a registration cross
constexpr double kCrossSpacing = 70;    // mm between crosses along an overlap
constexpr double kLeastCrossGap = 12;   // mm: a second cross no nearer than this
constexpr double kMostShift = 20;       // mm a text of the piece moves at most
constexpr size_t kMostLabelTries = 900; // places tried per size and angle

TextBox RectBox(const Eigen::Vector4d& rect, double inset)
{
  TextBox box;
  box << rect(0) + inset, rect(1) + inset, rect(2) - inset, rect(1) + inset, rect(2) - inset, rect(3) - inset,
      rect(0) + inset, rect(3) - inset;
  return box;
}

bool InRect(const TextBox& box, const Eigen::Vector4d& rect)
{
  return box.col(0).minCoeff() >= rect(0) && box.col(0).maxCoeff() <= rect(2) &&
         box.col(1).minCoeff() >= rect(1) && box.col(1).maxCoeff() <= rect(3);
}

// Whether `box` is clear of every text, mark and fold of `piece`.
bool Clear(const TextBox& box, const SheetPiece& piece)
{
  for (const SheetText& text : piece.texts)
    if (BoxesMeet(box, BoxOf(text, 0)))
      return false;
  for (const std::vector<Eigen::MatrixX2d>* lines : {&piece.marks, &piece.folds})
    for (const Eigen::MatrixX2d& line : *lines)
      for (Eigen::Index i = 0; i + 1 < line.rows(); ++i)
        if (SegmentMeetsBox(line.row(i), line.row(i + 1), box))
          return false;
  return true;
}

// The shifts of a text tried in turn, nearest first: rings 1 mm apart, 16
// directions each.
std::vector<Eigen::Vector2d> Shifts(double most)
{
  std::vector<Eigen::Vector2d> shifts;
  for (double r = 1; r <= most; r += 1)
    for (int k = 0; k < 16; ++k)
      shifts.push_back(r * Eigen::Vector2d(std::cos(k * kPi / 8), std::sin(k * kPi / 8)));
  return shifts;
}

// A registration cross at `centre` with its number, as marks and a text
// added to `piece`.
void AddCross(const Eigen::Vector2d& centre, const SheetText& number, SheetPiece& piece)
{
  piece.marks.push_back(Segment(centre - Eigen::Vector2d(kCross, 0), centre + Eigen::Vector2d(kCross, 0)));
  piece.marks.push_back(Segment(centre - Eigen::Vector2d(0, kCross), centre + Eigen::Vector2d(0, kCross)));
  piece.texts.push_back(number);
}

// The number of a cross at `centre`, set after it along the band.
SheetText CrossNumber(int number, const Eigen::Vector2d& centre, const Eigen::Vector2d& along)
{
  SheetText probe;
  probe.text = std::to_string(number);
  probe.size = kPageTextSize;
  const double reach = along.x() != 0 ? TextWidth(probe) / 2 : 0.55 * kPageTextSize;
  return CentredAt(probe.text, kPageTextSize, centre + along * (kCross + 0.8 + reach), Eigen::Vector2d(1, 0));
}

// An area-weighted middle of the closed polygon `P`, or its first corner
// when it has no area.
Eigen::Vector2d Centroid(const Eigen::MatrixX2d& P)
{
  double twice = 0;
  Eigen::Vector2d sum = Eigen::Vector2d::Zero();
  for (Eigen::Index i = 0; i < P.rows(); ++i) {
    const Eigen::Vector2d p = P.row(i), q = P.row((i + 1) % P.rows());
    const double cross = p.x() * q.y() - q.x() * p.y();
    twice += cross;
    sum += (p + q) * cross;
  }
  return std::abs(twice) > 1e-12 ? Eigen::Vector2d(sum / (3 * twice)) : Eigen::Vector2d(P.row(0));
}

// The direction `P` runs along most, as an angle in degrees in (-90, 90].
double MainAngle(const Eigen::MatrixX2d& P)
{
  double angle = MainAxisAngle(P) * 180 / kPi;
  if (angle <= -90)
    angle += 180;
  return angle;
}

bool InBand(const Eigen::Vector2d& p, const std::vector<Eigen::Vector4d>& bands)
{
  for (const Eigen::Vector4d& band : bands)
    if (p.x() >= band(0) && p.x() <= band(2) && p.y() >= band(1) && p.y() <= band(3))
      return true;
  return false;
}

} // namespace

std::string TileLabel(int number, const std::string& tile)
{
  return std::to_string(number) + "\xC2\xB7" + tile;
}

void ShareTexts(const std::vector<SheetText>& texts, std::vector<TilePart>& parts)
{
  static const std::vector<Eigen::Vector2d> shifts = Shifts(kMostShift);
  for (const SheetText& text : texts) {
    const TextBox box = BoxOf(text, 0);
    bool placed = false;
    for (TilePart& part : parts)
      if (InRect(BoxOf(text, kClearance), part.rect) && BoxInside(box, part.piece.cut)) {
        part.piece.texts.push_back(text);
        placed = true;
        break;
      }
    if (placed)
      continue;
    // Where it crosses an edge, into each part it crosses, as near as fits.
    for (TilePart& part : parts) {
      if (!BoxesMeet(box, RectBox(part.rect, 0)))
        continue;
      for (const Eigen::Vector2d& shift : shifts) {
        SheetText moved = text;
        moved.at += shift;
        const TextBox grown = BoxOf(moved, kClearance);
        if (InRect(grown, part.rect) && BoxInside(grown, part.piece.cut) &&
            Clear(BoxOf(moved, 0), part.piece)) {
          part.piece.texts.push_back(moved);
          placed = true;
          break;
        }
      }
    }
    if (placed)
      continue;
    // Nowhere it fits whole: the part its start lies in keeps it as it was.
    size_t home = 0;
    for (size_t k = parts.size(); k-- > 0;)
      if (InsidePolygon(parts[k].piece.cut, text.at))
        home = k;
    parts[home].piece.texts.push_back(text);
  }
}

void MarkOverlap(const TileOverlap& overlap, int& number, std::vector<TilePart>& parts)
{
  SheetPiece& under = parts[overlap.under].piece;
  SheetPiece& top = parts[overlap.top].piece;
  under.tints.push_back(overlap.band);
  const Eigen::MatrixX2d& band = overlap.band;
  const Eigen::Vector2d along = overlap.down ? Eigen::Vector2d(0, 1) : Eigen::Vector2d(1, 0);
  const int axis = overlap.down ? 1 : 0, across = 1 - axis;
  const double middle = (band.col(across).minCoeff() + band.col(across).maxCoeff()) / 2;
  const double from = std::max(overlap.from, band.col(axis).minCoeff());
  const double to = std::min(overlap.to, band.col(axis).maxCoeff());
  const auto point = [&](double t) {
    Eigen::Vector2d p;
    p[axis] = t;
    p[across] = middle;
    return p;
  };
  const auto fits = [&](const TextBox& box, bool strict) {
    return BoxInside(box, band) && (!strict || (Clear(box, under) && Clear(box, top)));
  };

  // Which tile lies on which, near the band's middle.
  const std::string under_words = "under " + TileLabel(under.number, top.tile);
  const std::string top_words = "on " + TileLabel(top.number, under.tile);
  std::vector<TextBox> taken;
  for (bool strict : {true, false}) {
    bool found = false;
    for (double d = 0; !found && d <= (to - from) / 2; d += 1)
      for (double t : {(from + to) / 2 + d, (from + to) / 2 - d}) {
        const SheetText longest = CentredAt(under_words, kPageTextSize, point(t), along);
        if (!fits(BoxOf(longest, kClearance), strict))
          continue;
        under.texts.push_back(longest);
        top.texts.push_back(CentredAt(top_words, kPageTextSize, point(t), along));
        taken.push_back(BoxOf(longest, kClearance));
        found = true;
        break;
      }
    if (found)
      break;
  }

  // Crosses from one end, far apart, and a second one near the other end
  // should the band hold only one so.
  std::vector<double> crosses;
  const auto cross_fits = [&](double t, bool strict) {
    TextBox box;
    const Eigen::Vector2d c = point(t);
    box << c.x() - kCross - kClearance, c.y() - kCross - kClearance, c.x() + kCross + kClearance,
        c.y() - kCross - kClearance, c.x() + kCross + kClearance, c.y() + kCross + kClearance,
        c.x() - kCross - kClearance, c.y() + kCross + kClearance;
    const TextBox label = BoxOf(CrossNumber(number, c, along), kClearance);
    for (const TextBox& other : taken)
      if (BoxesMeet(box, other) || BoxesMeet(label, other))
        return false;
    return fits(box, strict) && fits(label, strict);
  };
  for (bool strict : {true, false}) {
    for (double t = from; t <= to; t += 1)
      if ((crosses.empty() || t >= crosses.back() + kCrossSpacing) && cross_fits(t, strict))
        crosses.push_back(t);
    if (crosses.size() == 1)
      for (double t = to; t >= crosses[0] + kLeastCrossGap; t -= 1)
        if (cross_fits(t, strict)) {
          crosses.push_back(t);
          break;
        }
    if (!crosses.empty())
      break;
  }
  for (double t : crosses) {
    const SheetText label = CrossNumber(number, point(t), along);
    AddCross(point(t), label, under);
    AddCross(point(t), label, top);
    ++number;
  }
}

void LabelTile(const std::vector<Eigen::Vector4d>& bands, TilePart& part)
{
  SheetPiece& piece = part.piece;
  const std::string label = TileLabel(piece.number, piece.tile);
  const Eigen::MatrixX2d& cut = piece.cut;
  const Eigen::Vector2d low = cut.colwise().minCoeff(), high = cut.colwise().maxCoeff();
  const Eigen::Vector2d middle = Centroid(cut);
  // Places nearest the middle first, outside the overlaps before inside them.
  const double step = std::max(1.0, std::sqrt((high - low).prod() / static_cast<double>(kMostLabelTries)));
  // Only the overlaps that reach this tile count, and each place is
  // weighed once: a piece tiled onto thousands of pages has thousands of
  // overlaps, which every comparison of a sort would otherwise go through.
  std::vector<Eigen::Vector4d> near;
  for (const Eigen::Vector4d& band : bands)
    if (band(0) <= high.x() && band(2) >= low.x() && band(1) <= high.y() && band(3) >= low.y())
      near.push_back(band);
  struct Place {
    bool in_band;
    double distance;
    Eigen::Vector2d at;
  };
  std::vector<Place> weighed;
  for (double y = low.y(); y <= high.y(); y += step)
    for (double x = low.x(); x <= high.x(); x += step) {
      const Eigen::Vector2d at(x, y);
      weighed.push_back(Place{InBand(at, near), (at - middle).squaredNorm(), at});
    }
  std::stable_sort(weighed.begin(), weighed.end(), [](const Place& a, const Place& b) {
    return a.in_band != b.in_band ? b.in_band : a.distance < b.distance;
  });
  std::vector<Eigen::Vector2d> places;
  places.reserve(weighed.size());
  for (const Place& place : weighed)
    places.push_back(place.at);
  const double main = MainAngle(cut);
  for (double size : {4.25, 3.5, kPageTextSize})
    for (double angle : {0.0, main, 90.0}) {
      const Eigen::Vector2d along(std::cos(angle * kPi / 180), std::sin(angle * kPi / 180));
      for (const Eigen::Vector2d& at : places) {
        const SheetText t = CentredAt(label, size, at, along);
        if (BoxInside(BoxOf(t, kClearance), cut) && Clear(BoxOf(t, 0), piece)) {
          piece.texts.push_back(t);
          return;
        }
      }
    }
  // No room anywhere: the label still names the tile, as near its middle as
  // it can be.
  piece.texts.push_back(CentredAt(label, kPageTextSize, middle, Eigen::Vector2d(1, 0)));
}
