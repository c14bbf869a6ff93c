#include "PieceMarks.h"

#include <algorithm>
#include <cmath>

#include "GlueOutline.h"
#include "Pi.h"
#include "PieceRoom.h"
#include "PolygonClipping.h"
#include "SheetGeometry.h"

namespace {

constexpr double kCharWidth = 0.6; // of the size, per character

// The sizes of a piece's texts, largest first: what a maker reads at arm's
// length on the table, and the least that still reads.
constexpr double kPoint = 25.4 / 72; // mm
constexpr double kNumberSizes[] = {12 * kPoint, 11 * kPoint, 10 * kPoint, 9 * kPoint, 8 * kPoint};
constexpr double kJoinSizes[] = {10 * kPoint, 9 * kPoint, 8 * kPoint};
constexpr double kBottomSizes[] = {9 * kPoint, 8 * kPoint};
// Texts and marks keep this far inside the outline (1 mm, and a hair for
// the rounding of the moves onto the page), and this far from each other.
constexpr double kClearance = 1.02;
constexpr double kApart = 0.5;
// Rungs tried for each text: spread over the piece, so a long piece costs
// no more than a short one.
constexpr int kMostRungsTried = 48;
// Join marks: this share of the rung from the lower rim, and never nearer
// either rim than kMarkFromRim; from kMarkFrom to kMarkTo into the piece.
constexpr double kMarkShare = 0.3, kMostMarkShare = 0.42, kMarkFromRim = 1.6;
constexpr double kMarkFrom = 1.1, kMarkTo = 4.1;
// "bottom" starts this far along from its arrow, whose head reaches 0.8.
constexpr double kWordFromArrow = 2.6;

double Degrees(const Eigen::Vector2d& d)
{
  return std::atan2(d.y(), d.x()) * 180 / kPi;
}

Eigen::Vector2d Middle(const StripRims& rims, int j)
{
  return (rims.lower.row(j) + rims.upper.row(j)).transpose() / 2;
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
  t.at = centre - along * (kCharWidth * size * static_cast<double>(text.size()) / 2) + down * (size / 3);
  return t;
}

// The texts and marks a piece has so far, which a new one keeps clear of:
// the marks' polylines kept as their segments, in order.
struct Taken {
  std::vector<CorneredBox> boxes;
  std::vector<std::pair<Eigen::Vector2d, Eigen::Vector2d>> segments;
  void Add(const Eigen::MatrixX2d& line)
  {
    for (Eigen::Index k = 0; k + 1 < line.rows(); ++k)
      segments.emplace_back(line.row(k).transpose(), line.row(k + 1).transpose());
  }
  bool Free(const CorneredBox& box) const
  {
    for (const CorneredBox& other : boxes)
      if (!BoxesApart(box, other, kApart))
        return false;
    for (const auto& [p, q] : segments)
      if (!SegmentApart(p, q, box, kApart))
        return false;
    return true;
  }
  bool Free(const Eigen::MatrixX2d& line) const
  {
    for (const CorneredBox& box : boxes)
      for (Eigen::Index k = 0; k + 1 < line.rows(); ++k)
        if (!SegmentApart(line.row(k).transpose(), line.row(k + 1).transpose(), box, kApart))
          return false;
    return true;
  }
};

// The strip at rung `j`: its direction along its middle (toward higher
// rungs), the unit normal to it toward the upper rim, the strip's width
// across that direction, the direction text stands upright along (its top
// toward the upper rim, its foot on the lower), and how far the rung itself
// reaches along the strip.
struct RungFrame {
  int j = 0;
  Eigen::Vector2d tangent, normal, reading;
  double width = 0, slant = 0;
};

// A piece's rungs [a, b] with the distance of each along the strip's middle
// from rung a (mm), so that stretches round a rung are found by length; and
// the strip's directions at each rung (RungFrame). Rungs run from rim to
// rim at the cut's slant, so texts and marks run along the middle, not
// across the rungs.
struct PieceFrame {
  const StripRims* rims = nullptr;
  int a = 0, b = 0;
  std::vector<double> along;
  double At(int j) const { return along[static_cast<size_t>(j - a)]; }
  Eigen::Vector2d Tangent(int j) const
  {
    // The middle's direction over the neighbouring rungs, the whole strip's
    // where they meet.
    const int last = static_cast<int>(rims->lower.rows()) - 1;
    Eigen::Vector2d t = Middle(*rims, std::min(j + 1, last)) - Middle(*rims, std::max(j - 1, 0));
    if (t.squaredNorm() == 0)
      t = Middle(*rims, last) - Middle(*rims, 0);
    return t.squaredNorm() > 0 ? Eigen::Vector2d(t.normalized()) : Eigen::Vector2d(1, 0);
  }
  // All of rung j's directions from one tangent: a text or mark tried there
  // needs most of them.
  RungFrame Rung(int j) const
  {
    RungFrame r;
    r.j = j;
    r.tangent = Tangent(j);
    const Eigen::Vector2d rung = rims->upper.row(j) - rims->lower.row(j);
    const Eigen::Vector2d normal(-r.tangent.y(), r.tangent.x());
    r.normal = normal.dot(rung) < 0 ? Eigen::Vector2d(-normal) : normal;
    r.width = std::abs(r.normal.dot(rung));
    r.reading = Eigen::Vector2d(r.tangent.y(), -r.tangent.x()).dot(r.normal) >= 0
                    ? r.tangent
                    : Eigen::Vector2d(-r.tangent);
    r.slant = std::abs(rung.dot(r.tangent));
    return r;
  }
  // The rung whose middle lies nearest `distance` along the strip.
  int RungAt(double distance) const
  {
    const auto it = std::lower_bound(along.begin(), along.end(), distance);
    if (it == along.end())
      return b;
    if (it != along.begin() && distance - *(it - 1) < *it - distance)
      return a + static_cast<int>(it - 1 - along.begin());
    return a + static_cast<int>(it - along.begin());
  }
  // The stretch within `reach` along the strip of rung j, into `stretch`.
  void Stretch(int j, double reach, StripStretch& stretch) const
  {
    int lo = j, hi = j;
    while (lo > a && At(j) - At(lo) < reach)
      --lo;
    while (hi < b && At(hi) - At(j) < reach)
      ++hi;
    stretch = StripStretch{rims, lo, hi};
  }
};

PieceFrame MakeFrame(const StripRims& rims, int a, int b)
{
  PieceFrame frame;
  frame.rims = &rims;
  frame.a = a;
  frame.b = b;
  const int n = b - a + 1, k = b - a;
  frame.along.resize(static_cast<size_t>(n));
  const auto lx = rims.lower.col(0).segment(a, n).array(), ly = rims.lower.col(1).segment(a, n).array(),
             ux = rims.upper.col(0).segment(a, n).array(), uy = rims.upper.col(1).segment(a, n).array();
  // The steps between the rungs' middles first, none waiting on another
  // (the roots two at a time, as exact as one by one), then their running
  // sum from rung a in order.
  Eigen::Map<Eigen::ArrayXd> along(frame.along.data(), n);
  along(0) = 0;
  along.tail(k) = (((lx.tail(k) + ux.tail(k) - lx.head(k) - ux.head(k)) / 2.0).square() +
                   ((ly.tail(k) + uy.tail(k) - ly.head(k) - uy.head(k)) / 2.0).square())
                      .sqrt();
  for (int j = 1; j < n; ++j)
    along(j) += along(j - 1);
  return frame;
}

// How far along the strip from rung `r` a stretch must reach so that all
// of the strip within `reach` of the middle there is in it: that, and as
// far as the rungs there reach along the strip, slanted as the cut is. A
// stretch too short only makes a text or mark there fail, never pass.
double Along(const RungFrame& r, double reach)
{
  return reach + 2 * kClearance + r.slant + 1;
}

// The reach round a text box's middle: its half diagonal.
double Reach(const OrientedBox& box)
{
  return std::hypot(box.length, box.height) / 2;
}

// Rungs from `from` outward both ways within [a, b], nearest first, spread
// evenly, fewer than twice kMostRungsTried of them: at each step out the
// one above, then the one below. Given one at a time, as they are tried:
// the first mostly serves.
class RungsAround {
public:
  RungsAround(int from, int a, int b)
      : from_(from), a_(a), b_(b), stride_(std::max(1, (b - a + 1) / kMostRungsTried))
  {
  }
  // The next rung, into `j`; false when there is none.
  bool Next(int& j)
  {
    while (from_ - d_ >= a_ || from_ + d_ <= b_) {
      if (above_) {
        above_ = false;
        if (from_ + d_ <= b_) {
          j = from_ + d_;
          return true;
        }
      }
      const int d = d_;
      above_ = true;
      d_ += stride_;
      if (d > 0 && from_ - d >= a_) {
        j = from_ - d;
        return true;
      }
    }
    return false;
  }

private:
  int from_, a_, b_, stride_, d_ = 0;
  bool above_ = true;
};

// Of the texts `make(j, size, centre)` at the rungs `rung(i, j)` names for
// i = 0, 1, ... until it returns false (in the order preferred) and
// `sizes` (largest first, each over all rungs before the next), the first
// that lies inside the strip with the clearance and clear of `taken`; its
// box joins `taken`. `make` gives the rung nearest the text's middle in
// `centre`. Whether one did.
template <typename Rung, typename Make, size_t kSizes>
bool PlaceText(const PieceFrame& frame, Rung rung, const double (&sizes)[kSizes], Make make, Taken& taken,
               SheetText& placed)
{
  StripStretch stretch;
  for (const double size : sizes)
    for (int i = 0, j = 0; rung(i, j); ++i) {
      RungFrame centre;
      const SheetText t = make(j, size, centre);
      const CorneredBox box = WithCorners(TextBox(t));
      // Across the strip the box needs its height and the clearance twice.
      if (centre.width < box.box.height + 2 * kClearance || !taken.Free(box))
        continue;
      frame.Stretch(centre.j, Along(centre, Reach(box.box)), stretch);
      if (BoxInside(stretch, box, kClearance)) {
        taken.boxes.push_back(box);
        placed = t;
        return true;
      }
    }
  return false;
}

// The join mark at rung j: a short line into the piece (`inward` +1 toward
// higher rungs) along the strip, from a point on the rung nearer the lower
// rim than the upper, the same on both pieces of the join, so that the two
// marks make one line across the join. Empty when the strip is too narrow
// for one there.
Eigen::MatrixX2d JoinMarkLine(const PieceFrame& frame, const RungFrame& r, int inward, double length)
{
  const StripRims& rims = *frame.rims;
  const int j = r.j;
  const double width = r.width;
  const double share = width > 0 ? std::max(kMarkShare, kMarkFromRim / width) : 1.0;
  if (share > kMostMarkShare)
    return Eigen::MatrixX2d();
  const Eigen::Vector2d at =
      rims.lower.row(j).transpose() + share * (rims.upper.row(j) - rims.lower.row(j)).transpose();
  const Eigen::Vector2d into = inward * r.tangent;
  return Segment(at + kMarkFrom * into, at + (kMarkFrom + length) * into);
}

// Mark and number of the join at rung j, reaching into the piece by
// `inward`, the number past the mark as near as it fits.
void JoinMark(const PieceFrame& frame, int j, int inward, int join, Taken& taken, SheetPiece& piece)
{
  const StripRims& rims = *frame.rims;
  const RungFrame at = frame.Rung(j);
  StripStretch stretch;
  for (const double length : {kMarkTo - kMarkFrom, 2.0, 1.2}) {
    Eigen::MatrixX2d line = JoinMarkLine(frame, at, inward, length);
    if (line.rows() == 0)
      break;
    frame.Stretch(j, Along(at, kMarkTo), stretch);
    if (LineInside(stretch, line, kClearance) && taken.Free(line)) {
      taken.Add(line);
      piece.marks.push_back(std::move(line));
      break;
    }
  }
  // The number from just past the mark inward, up to near the middle, a
  // millimetre at a time.
  const std::string text = std::to_string(join);
  const double from = frame.At(j), half = (frame.At(frame.b) - frame.At(frame.a)) / 2;
  const auto rung = [&](int i, int& k) {
    const double d = kMarkTo + 1 + i;
    if (i >= kMostRungsTried || (i > 0 && d > half))
      return false;
    k = frame.RungAt(from + inward * d);
    return true;
  };
  SheetText placed;
  if (PlaceText(
          frame, rung, kJoinSizes,
          [&](int k, double size, RungFrame& centre) {
            // Its near end past the mark: the middle of the text half its
            // length farther in.
            const double length = kCharWidth * size * static_cast<double>(text.size());
            centre = frame.Rung(frame.RungAt(frame.At(k) + inward * length / 2));
            return CentredText(text, Middle(rims, centre.j), centre.reading, size);
          },
          taken, placed))
    piece.texts.push_back(placed);
}

// The arrow at rung j that points at the lower rim, its tip clear of it.
void BottomArrow(const PieceFrame& frame, const RungFrame& r, Eigen::MatrixX2d& shaft, Eigen::MatrixX2d& head)
{
  const Eigen::Vector2d lower = frame.rims->lower.row(r.j), up = r.normal, side = r.tangent;
  const Eigen::Vector2d tip = lower + (kClearance + 0.3) * up;
  shaft = Segment(tip + 3 * up, tip);
  head.resize(3, 2);
  head.row(0) = tip + 1.2 * up + 0.8 * side;
  head.row(1) = tip;
  head.row(2) = tip + 1.2 * up - 0.8 * side;
}

// The arrow and "bottom" beside it, where both fit.
void BottomMark(const PieceFrame& frame, Taken& taken, SheetPiece& piece)
{
  const StripRims& rims = *frame.rims;
  const int a = frame.a, b = frame.b;
  StripStretch stretch;
  // After the arrow or before it, its foot (2/15 size below the baseline)
  // the clearance off the rim and a little more where the rim curves in.
  const auto word_at = [&](const RungFrame& r, double size, int place) {
    const Eigen::Vector2d lower = rims.lower.row(r.j), up = r.normal, along = r.reading;
    SheetText t;
    t.text = "bottom";
    t.size = size;
    t.angle = Degrees(along);
    const double length = kCharWidth * size * static_cast<double>(t.text.size());
    const double rise = kClearance + 0.2 + 2 * size / 15 + (place / 2) * 0.8;
    t.at = lower + (place % 2 == 0 ? kWordFromArrow : -kWordFromArrow - length) * along + rise * up;
    return t;
  };
  RungsAround rungs(a + (b - a) / 4, a, b);
  for (int j = 0; rungs.Next(j);) {
    const RungFrame r = frame.Rung(j);
    if (r.width < 4.6 + 2 * kClearance)
      continue;
    Eigen::MatrixX2d shaft, head;
    BottomArrow(frame, r, shaft, head);
    if (!taken.Free(shaft) || !taken.Free(head))
      continue;
    frame.Stretch(j, Along(r, 5), stretch);
    if (!LineInside(stretch, shaft, kClearance) || !LineInside(stretch, head, kClearance))
      continue;
    for (const double size : kBottomSizes)
      for (int place = 0; place < 6; ++place) {
        const SheetText t = word_at(r, size, place);
        const CorneredBox box = WithCorners(TextBox(t));
        if (!taken.Free(box))
          continue;
        frame.Stretch(j, Along(r, kWordFromArrow + box.box.length + box.box.height), stretch);
        if (!BoxInside(stretch, box, kClearance))
          continue;
        taken.Add(shaft);
        taken.Add(head);
        taken.boxes.push_back(box);
        piece.marks.push_back(std::move(shaft));
        piece.marks.push_back(std::move(head));
        piece.texts.push_back(t);
        return;
      }
  }
}

} // namespace

void PieceOutline(const StripRims& rims, const StripGlue& glue, int a, int b, bool tab, SheetPiece& piece)
{
  if (glue.width > 0) {
    SimpleGlueOutline(rims, glue, a, b, tab, piece);
  } else {
    // Without glue the outline is the strip's own polygon, copied whole.
    StripPolygon(rims, a, b, piece.cut);
    WithoutGridRepeats(piece.cut);
  }
}

bool MarkPiece(const StripRims& rims, int a, int b, int number, const PieceJoins& joins, SheetPiece& piece)
{
  const PieceFrame frame = MakeFrame(rims, a, b);
  // Room for all a piece carries: its number, two joins and the bottom mark.
  Taken taken;
  taken.boxes.reserve(4);
  taken.segments.reserve(8);
  const std::string name = std::to_string(number);
  SheetText placed;
  const int middle = frame.RungAt(frame.At(b) / 2 + frame.At(a) / 2);
  RungsAround around(middle, a, b);
  const auto rung = [&](int i, int& j) {
    // Every size starts again from the middle.
    if (i == 0)
      around = RungsAround(middle, a, b);
    return around.Next(j);
  };
  const bool numbered = PlaceText(
      frame, rung, kNumberSizes,
      [&](int j, double size, RungFrame& centre) {
        centre = frame.Rung(j);
        return CentredText(name, Middle(rims, j), centre.reading, size);
      },
      taken, placed);
  if (numbered)
    piece.texts.push_back(placed);
  if (joins.start > 0)
    JoinMark(frame, a, 1, joins.start, taken, piece);
  if (joins.end > 0)
    JoinMark(frame, b, -1, joins.end, taken, piece);
  BottomMark(frame, taken, piece);
  return numbered;
}

bool MakePiece(const StripRims& rims, const StripGlue& glue, int a, int b, int number,
               const PieceJoins& joins, SheetPiece& piece)
{
  piece = SheetPiece();
  piece.number = number;
  PieceOutline(rims, glue, a, b, joins.tab, piece);
  return MarkPiece(rims, a, b, number, joins, piece);
}

void UprightText(SheetText& t)
{
  double angle = std::remainder(t.angle, 360.0); // [-180, 180]
  if (angle > -90 && angle <= 90) {
    t.angle = angle;
    return;
  }
  const double turn = angle * kPi / 180;
  const Eigen::Vector2d along(std::cos(turn), std::sin(turn)), up(along.y(), -along.x());
  const double width = kCharWidth * t.size * static_cast<double>(t.text.size());
  // Half a turn about the middle takes the baseline's start to its far end, a
  // third of the size above.
  t.at += along * width + up * (2 * t.size / 3);
  t.angle = angle > 0 ? angle - 180 : angle + 180;
}
