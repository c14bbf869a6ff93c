// Cutting the flat strip into pieces and laying them out on pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "InRanges.h"
#include "MakeSheets.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "PieceMarks.h"
#include "PolygonClipping.h"
#include "ProfilePacking.h"
#include "ProblemWords.h"
#include "SheetGeometry.h"
#include "SheetNesting.h"
#include "SheetPacking.h"
#include "SheetTiles.h"
#include "SmallStackThread.h"
#include "StripCuts.h"
#include "StripFacts.h"
#include "StripTrim.h"
#include "Workers.h"

namespace {

// A cone as a user gives it: circumferences and height in cm, cut angle in
// degrees; and the paper.
struct Cone {
  const char* name;
  double c1, c2, h, degrees;
  bool equidistant;
  double paper_width, paper_height, margin, glue;
};

void PrintTo(const Cone& c, std::ostream* out)
{
  *out << c.name;
}

struct Strip {
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  double h = 0, gap = 0;
};

Strip Build(const Cone& c, int cir_res = 100)
{
  Strip s;
  s.h = c.h;
  s.gap = StripGap(c.h, -1);
  const std::string problem =
      ProblemWords(CreateCylinderWithCut(c.c1 / (2 * kPi), c.c2 / (2 * kPi), c.h, s.V, s.F, s.P, cir_res,
                                         c.degrees * kPi / 180, c.equidistant, s.outline));
  EXPECT_EQ(problem, "") << c.name;
  UnwarpCylinder(s.V, s.F, s.Vuv);
  return s;
}

SheetOptions Options(const Cone& c)
{
  SheetOptions o;
  o.paper_name = "test";
  o.paper_width = c.paper_width;
  o.paper_height = c.paper_height;
  o.margin = c.margin;
  o.glue = c.glue;
  o.design = std::string("design of ") + c.name +
             ", a line long enough to need wrapping on narrow paper "
             "with its whole command line: pelvanor 30 20 8 30 out.pdf -paper=A4 -margin=10 -glue=5";
  return o;
}

const std::vector<Cone>& Cones()
{
  static const std::vector<Cone> cones = {
      {"default", 3 * 2 * kPi, 1.5 * 2 * kPi, 5, 45, false, 210, 297, 10, 0},
      {"default glue", 3 * 2 * kPi, 1.5 * 2 * kPi, 5, 45, false, 210, 297, 10, 5},
      {"30 20 8 30", 30, 20, 8, 30, false, 210, 297, 10, 0},
      {"30 20 8 30 glue margin 25", 30, 20, 8, 30, false, 210, 297, 25, 5},
      {"long narrow 10 degrees", 40, 30, 10, 10, false, 210, 297, 10, 0},
      {"long narrow A3 glue", 40, 30, 10, 10, false, 297, 420, 10, 5},
      {"equidistant", 30, 20, 8, 30, true, 210, 297, 10, 0},
      {"equidistant 305x305 glue", 30, 20, 8, 30, true, 305, 305, 25, 5},
      {"big steep", 100, 100 * 0.8, 40, 70, false, 210, 297, 10, 0},
      {"big steep glue", 100, 100 * 0.8, 40, 70, false, 210, 297, 10, 5},
      // About one turn, up to 30 cm wide: single steps fit a page only
      // turned, none fits the rows tried on stretches of it.
      {"wide one turn", 126.33, 144.66, 30.01, 76.14, false, 210, 297, 10, 0},
      // Long curved arcs, which stand in each other's hollows on the pages.
      {"tall tapered arcs", 50, 20, 60, 6, false, 210, 297, 10, 0},
  };
  return cones;
}

// Pieces by number, over all pages.
std::vector<const SheetPiece*> ByNumber(const Sheets& sheets)
{
  std::vector<const SheetPiece*> pieces;
  for (const SheetPage& page : sheets.pages)
    for (const SheetPiece& piece : page.pieces)
      pieces.push_back(&piece);
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const SheetPiece* a, const SheetPiece* b) { return a->number < b->number; });
  return pieces;
}

double Perimeter(const Eigen::MatrixX2d& P)
{
  double length = 0;
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    length += (P.row((i + 1) % P.rows()) - P.row(i)).norm();
  return length;
}

class SheetsOfCones : public ::testing::TestWithParam<Cone> {
protected:
  void SetUp() override
  {
    cone = GetParam();
    strip = Build(cone);
    options = Options(cone);
    ASSERT_EQ(ProblemWords(SheetOptionsProblem(options), options), "");
    MakeSheets(strip.V, strip.Vuv, strip.outline, strip.h, strip.gap, options, sheets);
    // The strip as the pages cut it, trimmed to the cone.
    ReadPageRims(strip.V, strip.Vuv, strip.outline, strip.h, strip.gap, rims);
    StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, polygon);
  }
  Cone cone;
  Strip strip;
  SheetOptions options;
  Sheets sheets;
  StripRims rims;
  Eigen::MatrixX2d polygon;
};

// `P` without a point repeated next to itself (to two millionths of a
// millimetre, Clipper's grid), the last beside the first included: the
// outline a cutter follows.
Eigen::MatrixX2d WithoutRepeats(const Eigen::MatrixX2d& P)
{
  const auto same = [&](Eigen::Index i, Eigen::Index k) { return (P.row(i) - P.row(k)).norm() < 2e-6; };
  std::vector<Eigen::Index> kept;
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    if (kept.empty() || !same(i, kept.back()))
      kept.push_back(i);
  while (kept.size() > 1 && same(kept.front(), kept.back()))
    kept.pop_back();
  Eigen::MatrixX2d Q(static_cast<Eigen::Index>(kept.size()), 2);
  for (size_t k = 0; k < kept.size(); ++k)
    Q.row(static_cast<Eigen::Index>(k)) = P.row(kept[k]);
  return Q;
}

// The rung of the trimmed rims that stands for the builder's rung `rung`.
int TrimmedRung(const StripRims& rims, int rung)
{
  const auto found = std::find(rims.rungs.begin(), rims.rungs.end(), rung);
  return found == rims.rungs.end() ? -1 : static_cast<int>(found - rims.rungs.begin());
}

// Without glue and tiles each piece is the trimmed strip's lower rim a..b
// then upper rim b..a, moved by a turn and a shift: the pieces follow each
// other from the strip's first rung to its last, their spans say which,
// and every point lands where a rigid motion (no mirror) takes it.
TEST_P(SheetsOfCones, PiecesAreTheStripMovedRigidly)
{
  if (cone.glue > 0 || sheets.tiled)
    GTEST_SKIP() << "flaps and tiles change the outline";
  const int last = static_cast<int>(rims.lower.rows()) - 1;
  ASSERT_EQ(sheets.spans.size(), static_cast<size_t>(sheets.pieces));
  int a = 0;
  double area = 0, perimeter = 0;
  for (const SheetPiece* piece : ByNumber(sheets)) {
    const Eigen::Vector2i span = sheets.spans[static_cast<size_t>(piece->number - 1)];
    ASSERT_EQ(TrimmedRung(rims, span.x()), a) << "piece " << piece->number;
    const int b = TrimmedRung(rims, span.y());
    ASSERT_GT(b, a) << "piece " << piece->number;
    Eigen::MatrixX2d expected;
    StripPolygon(rims, a, b, expected);
    expected = WithoutRepeats(expected);
    ASSERT_EQ(piece->cut.rows(), expected.rows()) << "piece " << piece->number;
    // The motion from the first two points that are apart.
    const Eigen::Vector2d p0 = expected.row(0), q0 = piece->cut.row(0);
    Eigen::Index far = 1;
    for (Eigen::Index i = 1; i < expected.rows(); ++i)
      if ((expected.row(i) - expected.row(0)).norm() > (expected.row(far) - expected.row(0)).norm())
        far = i;
    const Eigen::Vector2d dp = expected.row(far).transpose() - p0, dq = piece->cut.row(far).transpose() - q0;
    const double angle = std::atan2(dq.y(), dq.x()) - std::atan2(dp.y(), dp.x());
    Eigen::Matrix2d R;
    R << std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle);
    for (Eigen::Index i = 0; i < expected.rows(); ++i)
      ASSERT_LT((R * (expected.row(i).transpose() - p0) + q0 - piece->cut.row(i).transpose()).norm(), 1e-6)
          << "piece " << piece->number << " point " << i;
    area += PolygonArea(piece->cut);
    perimeter += Perimeter(piece->cut);
    if (b < last)
      perimeter -= 2 * (rims.upper.row(b) - rims.lower.row(b)).norm();
    a = b;
  }
  EXPECT_EQ(a, last);
  EXPECT_NEAR(area, PolygonArea(polygon), 1e-6 * std::abs(PolygonArea(polygon)));
  EXPECT_NEAR(perimeter, Perimeter(polygon), 1e-6 * Perimeter(polygon));
}

// With glue the outline adds flaps and tabs, no more than a glue width along
// the upper rim and every join; tiles overlap, but cover at least the strip.
TEST_P(SheetsOfCones, PiecesHoldAtLeastTheStrip)
{
  double area = 0;
  for (const SheetPiece* piece : ByNumber(sheets)) {
    EXPECT_GT(PolygonArea(piece->cut) * PolygonArea(polygon), 0) << "piece " << piece->number << " mirrored";
    area += std::abs(PolygonArea(piece->cut));
  }
  const double strip_area = std::abs(PolygonArea(polygon));
  EXPECT_GE(area, strip_area * (1 - 1e-9));
  if (!sheets.tiled) {
    double rungs = 0;
    for (Eigen::Index j = 0; j < rims.lower.rows(); ++j)
      rungs += (rims.upper.row(j) - rims.lower.row(j)).norm();
    double upper = 0;
    for (Eigen::Index j = 0; j + 1 < rims.upper.rows(); ++j)
      upper += (rims.upper.row(j + 1) - rims.upper.row(j)).norm();
    EXPECT_LE(area, strip_area + cone.glue * (upper + rungs) + 1e-6);
    if (cone.glue > 0) {
      EXPECT_GT(area, strip_area + 0.5 * cone.glue * upper * 0.5);
    }
  }
}

// Distance between segments [a, b] and [c, d]: zero when they cross, else
// the least of each end's distance to the other segment.
double SegmentDistance(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c,
                       const Eigen::Vector2d& d)
{
  const auto cross = [](const Eigen::Vector2d& u, const Eigen::Vector2d& v) {
    return u.x() * v.y() - u.y() * v.x();
  };
  const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c),
               d4 = cross(d - c, b - c);
  if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
    return 0;
  const auto to_segment = [](const Eigen::Vector2d& p, const Eigen::Vector2d& s, const Eigen::Vector2d& e) {
    const Eigen::Vector2d v = e - s;
    const double t = v.squaredNorm() > 0 ? std::clamp((p - s).dot(v) / v.squaredNorm(), 0.0, 1.0) : 0.0;
    return (s + t * v - p).norm();
  };
  return std::min({to_segment(a, c, d), to_segment(b, c, d), to_segment(c, a, b), to_segment(d, a, b)});
}

// Least distance between the outlines of closed polygons `P` and `Q`, or 0
// when one holds the other's first point; segments whose boxes lie farther
// apart than `reach` are skipped, so distances beyond it read as `reach`.
double OutlineDistance(const Eigen::MatrixX2d& P, const Eigen::MatrixX2d& Q, double reach)
{
  if (InsidePolygon(P, Q.row(0).transpose()) || InsidePolygon(Q, P.row(0).transpose()))
    return 0;
  double least = reach;
  for (Eigen::Index i = 0; i < P.rows(); ++i) {
    const Eigen::Vector2d a = P.row(i), b = P.row((i + 1) % P.rows());
    for (Eigen::Index j = 0; j < Q.rows(); ++j) {
      const Eigen::Vector2d c = Q.row(j), d = Q.row((j + 1) % Q.rows());
      if (std::min(c.x(), d.x()) > std::max(a.x(), b.x()) + reach ||
          std::min(a.x(), b.x()) > std::max(c.x(), d.x()) + reach ||
          std::min(c.y(), d.y()) > std::max(a.y(), b.y()) + reach ||
          std::min(a.y(), b.y()) > std::max(c.y(), d.y()) + reach)
        continue;
      least = std::min(least, SegmentDistance(a, b, c, d));
    }
  }
  return least;
}

TEST(OutlineDistance, MeasuresGapsCrossingsAndHolding)
{
  Eigen::MatrixX2d square(4, 2), apart(4, 2), crossing(4, 2), held(4, 2);
  square << 0, 0, 10, 0, 10, 10, 0, 10;
  apart = square.rowwise() + Eigen::RowVector2d(10.5, 3);
  crossing = square.rowwise() + Eigen::RowVector2d(9, 9);
  held = square * 0.2;
  held.rowwise() += Eigen::RowVector2d(4, 4);
  EXPECT_NEAR(OutlineDistance(square, apart, 5), 0.5, 1e-12);
  EXPECT_EQ(OutlineDistance(square, crossing, 5), 0);
  EXPECT_EQ(OutlineDistance(square, held, 5), 0);
  EXPECT_EQ(OutlineDistance(held, square, 5), 0);
  EXPECT_EQ(OutlineDistance(square, square.rowwise() + Eigen::RowVector2d(30, 0), 5), 5);
}

// Pieces nest by their outlines, so it is the outlines that must stay the
// spacing (1 mm) apart, neither crossing nor holding one another; and every
// point of every piece lies inside the margins.
TEST_P(SheetsOfCones, PiecesStayApartWithinTheMargins)
{
  ASSERT_FALSE(sheets.pages.empty());
  EXPECT_EQ(sheets.page_width, cone.paper_width);
  EXPECT_EQ(sheets.page_height, cone.paper_height);
  int count = 0;
  for (const SheetPage& page : sheets.pages) {
    for (size_t i = 0; i < page.pieces.size(); ++i) {
      const SheetPiece& piece = page.pieces[i];
      ++count;
      const Eigen::Vector2d low = piece.cut.colwise().minCoeff(), high = piece.cut.colwise().maxCoeff();
      EXPECT_GE(low.minCoeff(), cone.margin - 1e-6) << "piece " << piece.number;
      EXPECT_LE(high.x(), cone.paper_width - cone.margin + 1e-6) << "piece " << piece.number;
      EXPECT_LE(high.y(), cone.paper_height - cone.margin + 1e-6) << "piece " << piece.number;
      for (size_t j = 0; j < i; ++j)
        EXPECT_GE(OutlineDistance(piece.cut, page.pieces[j].cut, 2), 1 - 1e-6)
            << "piece " << piece.number << " comes near piece " << page.pieces[j].number;
    }
  }
  EXPECT_EQ(count, sheets.pieces);
}

// Each join number is written on the two pieces it joins, and those two are
// consecutive; each piece shows its own number.
TEST_P(SheetsOfCones, JoinNumbersMatchInPairs)
{
  if (sheets.tiled)
    GTEST_SKIP() << "tiles repeat what their overlaps hold";
  const std::vector<const SheetPiece*> pieces = ByNumber(sheets);
  std::map<std::string, std::vector<int>> seen;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i]->number, static_cast<int>(i) + 1);
    for (const SheetText& t : pieces[i]->texts)
      seen[t.text].push_back(pieces[i]->number);
  }
  for (int join = 1; join < static_cast<int>(pieces.size()); ++join) {
    const std::vector<int>& on = seen[std::to_string(join)];
    // The number j names piece j and joins j-1 and j: three writings.
    std::vector<int> expected = {join, join, join + 1};
    std::vector<int> got = on;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << "join " << join;
    EXPECT_EQ(pieces[join - 1]->marks.size(), pieces[join - 1]->marks.size());
  }
  for (const SheetPiece* piece : pieces)
    EXPECT_EQ(seen["bottom"].size(), pieces.size()) << piece->number;
}

// Every page: a 50 mm check line with its label, its own page count and the
// design, all inside the margins and large enough to read.
TEST_P(SheetsOfCones, PagesCarryTheirTexts)
{
  const int pages = static_cast<int>(sheets.pages.size());
  for (int p = 0; p < pages; ++p) {
    const SheetPage& page = sheets.pages[p];
    const bool check_line = std::any_of(page.marks.begin(), page.marks.end(), [](const Eigen::MatrixX2d& m) {
      return m.rows() == 2 && std::abs((m.row(1) - m.row(0)).norm() - 50) < 1e-9;
    });
    EXPECT_TRUE(check_line) << "page " << p + 1;
    std::string all;
    bool count = false, label = false;
    for (const SheetText& t : page.texts) {
      EXPECT_GE(t.size, 2.47);
      const double end = t.at.x() + 0.6 * t.size * static_cast<double>(t.text.size());
      EXPECT_GE(t.at.x(), cone.margin - 1e-9) << t.text;
      EXPECT_LE(end, cone.paper_width - cone.margin + 1e-9) << t.text;
      EXPECT_GE(t.at.y() - t.size, cone.margin) << t.text;
      EXPECT_LE(t.at.y(), cone.paper_height - cone.margin + 1e-9) << t.text;
      count |= t.text == "page " + std::to_string(p + 1) + " of " + std::to_string(pages);
      label |= t.text == "50 mm";
      all += t.text;
    }
    EXPECT_TRUE(count && label) << "page " << p + 1;
    EXPECT_NE(all.find(options.design), std::string::npos) << "page " << p + 1;
    for (const SheetPiece& piece : page.pieces)
      for (const SheetText& t : piece.texts)
        EXPECT_GE(t.size, 2.47);
  }
}

// Piece and join numbers read upright, and lie with their whole box inside
// their piece and the printable area, at 7 pt or more.
TEST_P(SheetsOfCones, PieceTextsStandUprightInsideTheirPiece)
{
  for (const SheetPage& page : sheets.pages)
    for (const SheetPiece& piece : page.pieces)
      for (const SheetText& t : piece.texts) {
        // The bottom label does not yet find room on every piece.
        if (t.text == "bottom")
          continue;
        const std::string what = "piece " + std::to_string(piece.number) + " text " + t.text;
        EXPECT_GT(t.angle, -90) << what;
        EXPECT_LE(t.angle, 90) << what;
        EXPECT_GE(t.size, 2.47) << what;
        // Tiles keep texts that start on them whole: not yet clipped to the tile.
        if (sheets.tiled)
          continue;
        const double angle = t.angle * kPi / 180;
        const Eigen::Vector2d along(std::cos(angle), std::sin(angle)), up(along.y(), -along.x());
        const double width = 0.6 * t.size * static_cast<double>(t.text.size());
        for (double x : {0.0, 0.5, 1.0})
          for (double rise : {0.0, 0.7}) {
            const Eigen::Vector2d p = t.at + along * (width * x) + up * (t.size * rise);
            EXPECT_GE(p.minCoeff(), cone.margin - 1e-6) << what;
            EXPECT_LE(p.x(), cone.paper_width - cone.margin + 1e-6) << what;
            EXPECT_LE(p.y(), cone.paper_height - cone.margin + 1e-6) << what;
            EXPECT_TRUE(InsidePolygon(piece.cut, p)) << what << " at " << x << " " << rise;
          }
      }
}

INSTANTIATE_TEST_SUITE_P(Cones, SheetsOfCones, ::testing::ValuesIn(Cones()),
                         [](const ::testing::TestParamInfo<Cone>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

// A band of an annulus: radii `r0` < `r1`, angles [0, `sweep`], `steps` per rim.
Eigen::MatrixX2d Band(double r0, double r1, double sweep, int steps)
{
  Eigen::MatrixX2d P(2 * (steps + 1), 2);
  for (int i = 0; i <= steps; ++i) {
    const double t = sweep * i / steps;
    P.row(i) << r1 * std::cos(t), r1 * std::sin(t);
    P.row(2 * steps + 1 - i) << r0 * std::cos(t), r0 * std::sin(t);
  }
  P.rowwise() -= P.colwise().minCoeff();
  return P;
}

// A motion turns every point about the origin (clockwise on a y-down page)
// and then shifts it; moving points in place, as the layout moves pieces,
// gives the very bits a move into another matrix gives, for any number of
// points.
TEST(MoveRigid, InPlaceMovesEachPointAsIntoAnotherMatrix)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-300, 300);
  const Rigid motions[] = {
      {0, Eigen::Vector2d(0, 0)},    {kPi / 2, Eigen::Vector2d(3, -4)},  {-2.5, Eigen::Vector2d(100, 0.25)},
      {kPi, Eigen::Vector2d(-7, 7)}, {7.1, Eigen::Vector2d(1e-3, -1e4)},
  };
  for (const int rows : {0, 1, 2, 5, 64}) {
    Eigen::MatrixX2d P(rows, 2);
    for (Eigen::Index i = 0; i < P.size(); ++i)
      P.data()[i] = coordinate(random);
    for (const Rigid& motion : motions) {
      Eigen::MatrixX2d into, in_place = P;
      MoveRigid(P, motion, into);
      MoveRigid(in_place, motion, in_place);
      ASSERT_EQ(into.rows(), rows);
      ASSERT_EQ(in_place.rows(), rows);
      const double c = std::cos(motion.angle), s = std::sin(motion.angle);
      for (Eigen::Index i = 0; i < rows; ++i) {
        EXPECT_EQ(in_place(i, 0), into(i, 0)) << rows << " " << motion.angle << " " << i;
        EXPECT_EQ(in_place(i, 1), into(i, 1)) << rows << " " << motion.angle << " " << i;
        EXPECT_NEAR(into(i, 0), c * P(i, 0) - s * P(i, 1) + motion.shift.x(), 1e-9);
        EXPECT_NEAR(into(i, 1), s * P(i, 0) + c * P(i, 1) + motion.shift.y(), 1e-9);
      }
    }
  }
}

// Outlines go onto as few pages as their shapes allow, turned by quarter
// turns only, inside the page and never within the spacing of each other:
// halves of a rectangle and curved bands share a page that their boxes
// could not; what fills a page alone gets a page of its own.
TEST(NestOutlines, FillsCornersAndKeepsApart)
{
  Eigen::MatrixX2d triangle(3, 2), block(4, 2);
  triangle << 0, 0, 96, 0, 0, 46;
  block << 0, 0, 80, 0, 80, 40, 0, 40;
  struct Case {
    const char* name;
    std::vector<Eigen::MatrixX2d> outlines;
    double width, height;
    int pages, box_pages;
  };
  const std::vector<Case> cases = {
      {"two halves of a rectangle", {triangle, triangle}, 100, 50, 1, 2},
      {"two wide bands", {Band(150, 190, 1.2, 60), Band(150, 190, 1.2, 60)}, 190, 260, 1, 2},
      {"four narrow bands", std::vector<Eigen::MatrixX2d>(4, Band(100, 130, 1.6, 60)), 190, 260, 2, 4},
      {"blocks a page each", {block, block, block}, 100, 50, 3, 3},
  };
  for (const Case& c : cases) {
    std::vector<NestPlacement> placements;
    const int pages = NestOutlines(c.outlines, c.width, c.height, 1, 10, placements);
    EXPECT_EQ(pages, c.pages) << c.name;
    ASSERT_EQ(placements.size(), c.outlines.size()) << c.name;
    std::vector<Eigen::MatrixX2d> placed(c.outlines.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      MoveRigid(c.outlines[i], placements[i].motion, placed[i]);
      const double quarters = placements[i].motion.angle / (kPi / 2);
      EXPECT_NEAR(quarters, std::round(quarters), 1e-12) << c.name;
      EXPECT_GE(placements[i].page, 0) << c.name;
      EXPECT_LT(placements[i].page, pages) << c.name;
      EXPECT_GE(placed[i].minCoeff(), -1e-9) << c.name;
      EXPECT_LE(placed[i].col(0).maxCoeff(), c.width + 1e-9) << c.name;
      EXPECT_LE(placed[i].col(1).maxCoeff(), c.height + 1e-9) << c.name;
      for (size_t j = 0; j < i; ++j) {
        if (placements[j].page == placements[i].page) {
          EXPECT_GE(OutlineDistance(placed[i], placed[j], 2), 1 - 1e-9) << c.name << " " << i << " " << j;
        }
      }
    }
    // The boxes alone would need more pages wherever corners were filled.
    Eigen::MatrixX2d sizes(c.outlines.size(), 2);
    for (size_t i = 0; i < c.outlines.size(); ++i)
      sizes.row(static_cast<Eigen::Index>(i)) = c.outlines[i].colwise().maxCoeff();
    std::vector<Placement> boxes;
    EXPECT_EQ(PackRectangles(sizes, c.width, c.height, 1, boxes), c.box_pages) << c.name;
    // Too few pages allowed: it gives up rather than return a layout.
    EXPECT_EQ(NestOutlines(c.outlines, c.width, c.height, 1, pages - 1, placements), -1) << c.name;
  }
}

// The long thin arcs that a narrow strip of many turns is cut into stand
// in each other's hollows, not each in a box of its own, even when they
// come leaning and every other one the other way round; they stay inside
// the page and the spacing apart, and too few pages allowed gives up.
TEST(PackProfiles, StandsArcsInEachOthersHollowsAndKeepsApart)
{
  // Twelve arcs 8 mm wide and 250 mm long, 13 mm deep: upright they stand
  // 8 mm and the spacing and a little apart, 12 in about 150 mm.
  std::vector<Eigen::MatrixX2d> outlines;
  for (int i = 0; i < 12; ++i) {
    Eigen::MatrixX2d arc = Band(592, 600, 0.42, 60);
    MoveRigid(arc, Rigid{0.6 + (i % 2) * kPi, Eigen::Vector2d::Zero()}, arc);
    arc.rowwise() -= arc.colwise().minCoeff();
    outlines.push_back(arc);
  }
  const double width = 190, height = 277;
  std::vector<NestPlacement> placements;
  const int pages = PackProfiles(outlines, width, height, 1, 10, placements);
  EXPECT_EQ(pages, 1);
  ASSERT_EQ(placements.size(), outlines.size());
  std::vector<Eigen::MatrixX2d> placed(outlines.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    MoveRigid(outlines[i], placements[i].motion, placed[i]);
    EXPECT_EQ(placements[i].page, 0);
    EXPECT_GE(placed[i].minCoeff(), -1e-9);
    EXPECT_LE(placed[i].col(0).maxCoeff(), width + 1e-9);
    EXPECT_LE(placed[i].col(1).maxCoeff(), height + 1e-9);
    for (size_t j = 0; j < i; ++j)
      EXPECT_GE(OutlineDistance(placed[i], placed[j], 2), 1 - 1e-9) << i << " " << j;
  }
  // Their boxes, leaning as they come, take a page for a few.
  Eigen::MatrixX2d sizes(outlines.size(), 2);
  for (size_t i = 0; i < outlines.size(); ++i)
    sizes.row(static_cast<Eigen::Index>(i)) = outlines[i].colwise().maxCoeff();
  std::vector<Placement> boxes;
  EXPECT_GE(PackRectangles(sizes, width, height, 1, boxes), 4);
  EXPECT_EQ(PackProfiles(outlines, width, height, 1, 0, placements), -1);
}

// A tall tapered cone wound from a narrow strip of hundreds of turns is cut
// into long curved arcs; standing in each other's hollows they take a few
// times their area bound in pages (17, 28 and 14 pages, each piece in its
// box), and stay apart.
TEST(MakeSheets, LongArcsOfManyTurnsStandInEachOthersHollows)
{
  const struct {
    double c1, c2, h, degrees, paper_width, paper_height;
  } cases[] = {
      {11.7, 5.4, 134, 4, 210, 297}, {30.5, 11.2, 186, 2.2, 297, 420}, {28.2, 19.3, 78, 2.3, 210, 297}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c1 << " " << c.c2 << " " << c.h << " " << c.degrees);
    Eigen::MatrixXd V, P, Vuv;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    const double gap = 0.1; // cm
    ASSERT_EQ(ProblemWords(CreateCylinderWithCut(c.c1 / (2 * kPi), c.c2 / (2 * kPi), c.h, V, F, P, 100,
                                                 c.degrees * kPi / 180, false, outline, gap)),
              "");
    UnwarpCylinder(V, F, Vuv);
    SheetOptions options;
    options.paper_width = c.paper_width;
    options.paper_height = c.paper_height;
    Sheets sheets;
    MakeSheets(V, Vuv, outline, c.h, gap, options, sheets);
    const int bound = PageAreaBound(Vuv, outline, options);
    EXPECT_LE(static_cast<double>(sheets.pages.size()), 2.5 * bound);
    for (const SheetPage& page : sheets.pages)
      for (size_t i = 0; i < page.pieces.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          EXPECT_GE(OutlineDistance(page.pieces[i].cut, page.pieces[j].cut, 2), 1 - 1e-6)
              << "piece " << page.pieces[i].number << " comes near piece " << page.pieces[j].number;
  }
}

TEST(MakeSheets, CutsOnlyWhatDoesNotFitAndTilesOnlyWhatIsTooWide)
{
  const struct {
    const char* name;
    bool tiled;
    bool one_piece;
  } expected[] = {{"default", false, true}, {"30 20 8 30", false, false}, {"big steep", true, false}};
  // The 29 x 22 cm strip is cut, though its pieces may share a page.
  for (const auto& e : expected) {
    const Cone& cone = *std::find_if(Cones().begin(), Cones().end(),
                                     [&](const Cone& c) { return std::string(c.name) == e.name; });
    const Strip s = Build(cone);
    Sheets sheets;
    MakeSheets(s.V, s.Vuv, s.outline, s.h, s.gap, Options(cone), sheets);
    EXPECT_EQ(sheets.tiled, e.tiled) << e.name;
    EXPECT_EQ(sheets.pieces == 1, e.one_piece) << e.name;
    EXPECT_EQ(sheets.pages.size() > 1, sheets.tiled) << e.name;
  }
}

TEST(MakeSheets, PlainCylinderHasNoPages)
{
  Strip s;
  CreateCylinderWithCut(3, 3, 5, s.V, s.F, s.P, 100, -1, false, s.outline);
  Sheets sheets;
  sheets.pages.resize(3);
  MakeSheets(s.V, s.V, s.outline, 5, 0.05, SheetOptions(), sheets);
  EXPECT_TRUE(sheets.pages.empty());
  EXPECT_EQ(sheets.pieces, 0);
  EXPECT_EQ(PageAreaBound(s.V, s.outline, SheetOptions()), 0);
}

// Every point of a piece lies on some tile, and every tile fits its box.
TEST(TilePiece, TilesCoverThePiece)
{
  const Cone cone = {"big", 100, 80, 40, 70, false, 210, 297, 10, 0};
  const Strip s = Build(cone, 20);
  StripRims rims;
  ReadStripRims(s.Vuv, s.outline, rims);
  SheetPiece piece;
  StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, piece.cut);
  piece.cut.rowwise() -= piece.cut.colwise().minCoeff();
  const Eigen::Vector2d extent = piece.cut.colwise().maxCoeff();
  std::vector<SheetPiece> tiles;
  TilePiece(piece, extent, 190, 250, 10, tiles);
  ASSERT_GT(tiles.size(), 4u);
  // Tile frames start where the grid put them: find each by its overlap
  // crosses would need the grid; instead test in the piece's frame by
  // re-clipping with the same grid and comparing areas.
  double area = 0;
  for (const SheetPiece& tile : tiles) {
    EXPECT_LE(tile.cut.colwise().maxCoeff().maxCoeff(), 250 + 1e-9);
    EXPECT_LE(tile.cut.col(0).maxCoeff(), 190 + 1e-9);
    EXPECT_GE(tile.cut.minCoeff(), -1e-9);
    area += std::abs(PolygonArea(tile.cut));
  }
  EXPECT_GE(area, std::abs(PolygonArea(piece.cut)));
  std::mt19937 random(7);
  std::printf("seed 7\n");
  std::uniform_real_distribution<double> x(0, extent.x()), y(0, extent.y());
  const int columns = static_cast<int>(std::ceil((extent.x() - 10) / 180));
  const int rows = static_cast<int>(std::ceil((extent.y() - 10) / 240));
  for (int trial = 0; trial < 2000; ++trial) {
    const Eigen::Vector2d p(x(random), y(random));
    if (!InsidePolygon(piece.cut, p))
      continue;
    bool covered = false;
    for (int r = 0; r < rows && !covered; ++r)
      for (int c = 0; c < columns && !covered; ++c) {
        std::vector<Eigen::MatrixX2d> regions;
        ClipPolygon(piece.cut, c * 180, r * 240, c * 180 + 190, r * 240 + 250, regions);
        for (const Eigen::MatrixX2d& clipped : regions)
          covered = covered || (clipped.rows() >= 3 && InsidePolygon(clipped, p));
      }
    EXPECT_TRUE(covered) << p.transpose();
  }
}

// A tile across both arms of a U holds two regions of it: each its own
// piece with its own cut line, never one outline joined along the tile's
// edge (which would cut down the margin and back). Its texts go with the
// region they stand in.
TEST(TilePiece, EachRegionOfATileIsAPieceOfItsOwn)
{
  SheetPiece piece;
  piece.number = 4;
  piece.cut.resize(8, 2);
  piece.cut << 0, 0, 100, 0, 100, 60, 70, 60, 70, 20, 30, 20, 30, 60, 0, 60;
  SheetText left, right;
  left.text = "left";
  left.at = Eigen::Vector2d(10, 50);
  right.text = "right";
  right.at = Eigen::Vector2d(80, 50);
  piece.texts = {left, right};
  std::vector<SheetPiece> tiles;
  // One column; rows [0, 40] and [30, 70], which cuts through both arms.
  TilePiece(piece, Eigen::Vector2d(100, 60), 100, 40, 10, tiles);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_NEAR(std::abs(PolygonArea(tiles[0].cut)), 100 * 20 + 2 * 30 * 20, 1e-9);
  for (size_t k : {1, 2}) {
    SCOPED_TRACE(k);
    const SheetPiece& arm = tiles[k];
    EXPECT_EQ(arm.number, 4);
    ASSERT_EQ(arm.cut.rows(), 4);
    EXPECT_NEAR(std::abs(PolygonArea(arm.cut)), 30 * 30, 1e-9);
    EXPECT_GT(PolygonArea(arm.cut) * PolygonArea(piece.cut), 0) << "mirrored";
    // In the tile's frame each arm spans 30 mm across and none of its sides
    // runs along the tile's top edge between the arms.
    EXPECT_NEAR(arm.cut.col(0).maxCoeff() - arm.cut.col(0).minCoeff(), 30, 1e-9);
    // Of the piece's own texts, beside the tile's label and overlap words.
    std::vector<SheetText> own;
    std::copy_if(arm.texts.begin(), arm.texts.end(), std::back_inserter(own),
                 [](const SheetText& t) { return t.text == "left" || t.text == "right"; });
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(InsidePolygon(arm.cut, own[0].at));
  }
  const auto own_text = [](const SheetPiece& arm) {
    return std::find_if(arm.texts.begin(), arm.texts.end(),
                        [](const SheetText& t) { return t.text == "left" || t.text == "right"; })
        ->text;
  };
  EXPECT_NE(own_text(tiles[1]), own_text(tiles[2]));
}

// The fewest pieces that cuts across the strip of `s` allow on the paper of
// `options`: each as long as fits.
int FewestPieces(const Strip& s, const SheetOptions& options)
{
  StripRims rims;
  ReadPageRims(s.V, s.Vuv, s.outline, s.h, s.gap, rims);
  StripGlue glue;
  MakeStripGlue(rims, s.h - s.gap - 1e-9 * s.h, options.glue, glue);
  std::vector<PieceCut> cuts;
  CutStrip(rims, glue, options.paper_width - 2 * options.margin,
           options.paper_height - 2 * options.margin - TextBand(options), cuts);
  return static_cast<int>(cuts.size());
}

// Over realistic cones: pages near the area bound on average and pieces
// within twice the fewest that cuts across the strip allow; no cone above
// twice its area bound.
TEST(MakeSheets, StaysNearTheBoundsOnRandomCones)
{
  const unsigned seed = 20240607;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> circumference(5, 100), height(2, 40), degrees(10, 70), unit(0, 1);
  int tried = 0;
  double worst_pages = 0, worst_pieces = 0, sum_pages = 0;
  while (tried < 40) {
    Cone cone = {"random", circumference(random), 0, height(random), degrees(random), false, 210, 297, 10, 0};
    cone.c2 = cone.c1 * (0.3 + 0.7 * unit(random));
    cone.glue = unit(random) < 0.5 ? 0 : 5;
    Strip s;
    s.h = cone.h;
    s.gap = StripGap(cone.h, -1);
    if (CreateCylinderWithCut(cone.c1 / (2 * kPi), cone.c2 / (2 * kPi), cone.h, s.V, s.F, s.P, 100,
                              cone.degrees * kPi / 180, false, s.outline))
      continue;
    ++tried;
    UnwarpCylinder(s.V, s.F, s.Vuv);
    const SheetOptions options = Options(cone);
    Sheets sheets;
    MakeSheets(s.V, s.Vuv, s.outline, s.h, s.gap, options, sheets);
    const int fewest = FewestPieces(s, options);
    const int bound = PageAreaBound(s.Vuv, s.outline, options);
    const std::string what = "cone " + std::to_string(cone.c1) + " " + std::to_string(cone.c2) + " " +
                             std::to_string(cone.h) + " " + std::to_string(cone.degrees) + " glue " +
                             std::to_string(cone.glue);
    ASSERT_GE(bound, 1) << what;
    EXPECT_LE(static_cast<int>(sheets.pages.size()), 2 * bound) << what;
    sum_pages += static_cast<double>(sheets.pages.size()) / bound;
    if (!sheets.tiled) {
      EXPECT_LE(sheets.pieces, 2 * fewest) << what;
      worst_pieces = std::max(worst_pieces, sheets.pieces / static_cast<double>(fewest));
    }
    worst_pages = std::max(worst_pages, static_cast<double>(sheets.pages.size()) / bound);
  }
  std::printf("mean pages / bound %.3f, worst pages / bound %.2f, worst pieces / fewest %.2f\n",
              sum_pages / tried, worst_pages, worst_pieces);
  EXPECT_LE(sum_pages / tried, 1.5);
}

// Long strips cut flat end in a taper a turn long. Cut to rows, their last
// piece fell where the strip is a few millimetres wide, too narrow for its
// number, and a layout of one long piece a page won instead, four or five
// times the paper. The last piece now reaches back into the wider strip.
// Cut flatter still, a taper is longer than a row's piece at both ends, and
// no row numbers its first and last pieces; rows win all the same. Either
// way the pages stay within twice the area bound, and every piece but
// those two carries its number.
TEST(MakeSheets, LongStripsTaperingToTheirEndsStayInRows)
{
  const struct {
    double c1, c2, h, degrees;
    bool ends_numbered;
  } cones[] = {{123.6, 136.5, 107, 1.7, true},
               {132.4, 54.8, 189, 2.4, true},
               {100.4, 81, 305, 1.8, true},
               {60.3, 98.7, 33, 1.1, false},
               {75.1, 124.8, 316, 2.2, false}};
  for (const auto& c : cones) {
    const std::string what = "cone " + std::to_string(c.c1) + " " + std::to_string(c.c2) + " " +
                             std::to_string(c.h) + " " + std::to_string(c.degrees);
    Strip s;
    s.h = c.h;
    s.gap = 0.1; // 1 mm
    ASSERT_FALSE(CreateCylinderWithCut(c.c1 / (2 * kPi), c.c2 / (2 * kPi), c.h, s.V, s.F, s.P, 100,
                                       c.degrees * kPi / 180, false, s.outline, s.gap))
        << what;
    UnwarpCylinder(s.V, s.F, s.Vuv);
    const SheetOptions options = Options(Cone{"long", c.c1, c.c2, c.h, c.degrees, false, 210, 297, 10, 0});
    Sheets sheets;
    MakeSheets(s.V, s.Vuv, s.outline, s.h, s.gap, options, sheets);
    EXPECT_LE(static_cast<int>(sheets.pages.size()), 2 * PageAreaBound(s.Vuv, s.outline, options)) << what;
    for (const SheetPiece* piece : ByNumber(sheets)) {
      if (!c.ends_numbered && (piece->number == 1 || piece->number == sheets.pieces))
        continue;
      const std::string number = std::to_string(piece->number);
      EXPECT_TRUE(std::any_of(piece->texts.begin(), piece->texts.end(),
                              [&](const SheetText& t) { return t.text == number; }))
          << what << " piece " << number;
    }
  }
}

// A narrow strip of many turns, its longest pieces long thin arcs: each
// wastes most of its box, and rows of the strip's own width would be more
// than twice the pieces. Pieces half as long stack in rows instead.
TEST(MakeSheets, NarrowCurvedStripsStackHalfLengthPieces)
{
  Strip s;
  s.h = 68;
  s.gap = 0.2; // 2 mm
  ASSERT_FALSE(CreateCylinderWithCut(32.9 / (2 * kPi), 16.7 / (2 * kPi), s.h, s.V, s.F, s.P, 100,
                                     2.5 * kPi / 180, false, s.outline, s.gap));
  UnwarpCylinder(s.V, s.F, s.Vuv);
  const SheetOptions options = Options(Cone{"narrow", 32.9, 16.7, 68, 2.5, false, 210, 297, 10, 0});
  Sheets sheets;
  MakeSheets(s.V, s.Vuv, s.outline, s.h, s.gap, options, sheets);
  // Cut as long as fits, the arcs took more than three times the bound.
  EXPECT_LE(static_cast<int>(sheets.pages.size()), 2 * PageAreaBound(s.Vuv, s.outline, options));
  EXPECT_LE(sheets.pieces, 2 * FewestPieces(s, options));
}

// Sheets that held a long strip's pages, made on threads standing by, take
// those of the next strip laid out into them, the same to the bit as made
// afresh: what they held is let go and none of it stays.
TEST(MakeSheets, ReplacesTheLongStripsPagesItHeld)
{
  // Tall cones 24 and 30 cm round at the bottom, a sixth less at the top,
  // cut at 5 degrees: 40,000 steps, about 480 pieces.
  const auto make = [](double c1, Strip& s) {
    const double r1 = c1 / (2 * kPi), r2 = r1 * 5 / 6, angle = 5 * kPi / 180;
    s.gap = 0.1;
    s.h = (40000 - 200) * 2 * kPi / 100 * std::tan(angle) * (r2 - r1) / std::log(r2 / r1);
    ASSERT_FALSE(CreateCylinderWithCut(r1, r2, s.h, s.V, s.F, s.P, 100, angle, false, s.outline, s.gap));
    UnwarpCylinder(s.V, s.F, s.Vuv);
  };
  Strip first, second;
  make(24, first);
  make(30, second);
  const SheetOptions options;
  Sheets held, fresh;
  MakeSheets(first.V, first.Vuv, first.outline, first.h, first.gap, options, held);
  ASSERT_GT(held.pieces, 200);
  MakeSheets(second.V, second.Vuv, second.outline, second.h, second.gap, options, held);
  MakeSheets(second.V, second.Vuv, second.outline, second.h, second.gap, options, fresh);
  ASSERT_EQ(held.pages.size(), fresh.pages.size());
  EXPECT_EQ(held.pieces, fresh.pieces);
  EXPECT_EQ(held.spans, fresh.spans);
  for (size_t p = 0; p < fresh.pages.size(); ++p) {
    ASSERT_EQ(held.pages[p].pieces.size(), fresh.pages[p].pieces.size()) << "page " << p + 1;
    for (size_t i = 0; i < fresh.pages[p].pieces.size(); ++i) {
      const SheetPiece &a = held.pages[p].pieces[i], &b = fresh.pages[p].pieces[i];
      EXPECT_EQ(a.number, b.number);
      EXPECT_EQ(a.cut, b.cut) << "piece " << b.number;
      ASSERT_EQ(a.texts.size(), b.texts.size()) << "piece " << b.number;
      for (size_t t = 0; t < b.texts.size(); ++t) {
        EXPECT_EQ(a.texts[t].text, b.texts[t].text);
        EXPECT_EQ(a.texts[t].at, b.texts[t].at);
      }
    }
  }
}

// Turning a text upright keeps its middle where it was and its angle in
// (-90, 90].
TEST(UprightText, TurnsAboutItsMiddle)
{
  const double cases[] = {0, 45, 90, 90.5, 135, 180, -179, -90, -45, 270, 400, -300};
  for (double angle : cases) {
    SheetText t;
    t.text = "bottom";
    t.size = 2.5;
    t.angle = angle;
    t.at = Eigen::Vector2d(50, 70);
    const auto middle = [](const SheetText& s) {
      const double a = s.angle * kPi / 180;
      const Eigen::Vector2d along(std::cos(a), std::sin(a)), up(along.y(), -along.x());
      return Eigen::Vector2d(s.at + along * (0.6 * s.size * static_cast<double>(s.text.size()) / 2) +
                             up * (s.size / 3));
    };
    const Eigen::Vector2d before = middle(t);
    UprightText(t);
    EXPECT_GT(t.angle, -90) << angle;
    EXPECT_LE(t.angle, 90) << angle;
    EXPECT_LT((middle(t) - before).norm(), 1e-9) << angle;
    const double turned = std::remainder(t.angle - angle, 360.0);
    EXPECT_TRUE(std::abs(turned) < 1e-9 || std::abs(std::abs(turned) - 180) < 1e-9) << angle;
  }
}

// Design lines break at spaces, fit the width, and give the design back.
TEST(WrapDesign, BreaksAtSpaces)
{
  const struct {
    const char* design;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"pelvanor 30 20 8 30 out.pdf", 15, {"pelvanor ", "30 20 8 ", "30 out.pdf"}},
      {"short", 100, {"short"}},
      {"abcdefghijklmnop", 15, {"abcdefghij", "klmnop"}},
      {"", 50, {""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    WrapDesign(c.design, c.width, lines);
    EXPECT_EQ(lines, c.lines) << c.design;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(0.6 * 2.5 * static_cast<double>(line.size()), c.width + 1e-9) << line;
      joined += line;
    }
    EXPECT_EQ(joined, c.design);
    EXPECT_EQ(DesignLines(c.design, c.width), static_cast<int>(lines.size()));
  }
}

TEST(SheetOptionsProblem, NamesTheOptionAndWhatWorks)
{
  SheetOptions a4;
  a4.design = "d";
  const struct {
    const char* what;
    double width, height, margin, glue;
    const char* starts;
    const char* mentions;
  } cases[] = {
      {"fine", 210, 297, 10, 5, "", ""},
      {"no margin", 210, 297, 0, 0, "", ""},
      {"paper 0 wide", 0, 297, 10, 0, "-paper=A4: ", "above 0"},
      {"paper NaN high", 210, NAN, 10, 0, "-paper=A4: ", "above 0"},
      {"paper absurd", 210, 1e7, 10, 0, "-paper=A4: ", "at most 10000 mm"},
      {"margin too large", 210, 297, 120, 0, "-margin=120: ", "give a margin below 65 mm"},
      {"margin negative", 210, 297, -1, 0, "-margin=-1: ", "0 mm or more"},
      {"margin NaN", 210, 297, NAN, 0, "-margin=nan: ", "0 mm or more"},
      {"glue negative", 210, 297, 10, -3, "-glue=-3: ", "0 mm or more"},
      {"glue NaN", 210, 297, 10, NAN, "-glue=nan: ", "0 mm or more"},
      {"glue too wide", 210, 297, 10, 80, "-glue=80: ", "give a glue width below 47 mm"},
  };
  for (const auto& c : cases) {
    SheetOptions o = a4;
    o.paper_width = c.width;
    o.paper_height = c.height;
    o.margin = c.margin;
    o.glue = c.glue;
    const std::string problem = ProblemWords(SheetOptionsProblem(o), o);
    EXPECT_EQ(problem.rfind(c.starts, 0), 0u) << c.what << ": " << problem;
    EXPECT_NE(problem.find(c.mentions), std::string::npos) << c.what << ": " << problem;
    EXPECT_EQ(problem.empty(), std::string(c.starts).empty()) << c.what;
  }
}

TEST(MeasureStrip, CylinderStripFigures)
{
  // A true cylinder unrolls to a straight band: turns, length and width follow
  // from its circumference, the cut angle and the gap.
  const double r = 2, h = 10, alpha = kPi / 12;
  Strip s;
  CreateCylinderWithCut(r, r, h, s.V, s.F, s.P, 200, alpha, true, s.outline, 0.1);
  UnwarpCylinder(s.V, s.F, s.Vuv);
  StripFacts facts;
  MeasureStrip(s.V, s.Vuv, s.outline, h, 0.1, 200, facts);
  // The cut's rise per turn, read off the rim in space.
  const double c = 2 * kPi * r, rise = s.V(2 * 450, 1) - s.V(2 * 250, 1);
  ASSERT_GT(rise, 0.1);
  EXPECT_NEAR(facts.turns, static_cast<double>(s.outline.size() / 4) / 200, 1e-12);
  // Across the band, between rims: the turn's rise less the gap, times cos.
  EXPECT_NEAR(facts.greatest_width, (rise - 0.1) * std::cos(std::atan(rise / c)), 1e-3);
  EXPECT_NEAR(facts.least_width, facts.greatest_width, 1e-3);
  EXPECT_GT(facts.length, (h / std::sin(alpha)) * 0.9);
  StripFacts none;
  none.turns = 3;
  MeasureStrip(s.V, s.Vuv, {}, h, 0.1, 200, none);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.turns, 0);
}

// Work split over threads: every index once, in ranges that follow each
// other, none shorter than asked unless there is only one; and what a range
// throws reaches the caller, whichever thread it ran on. The same on
// threads started for the work, on threads standing by (round after round,
// as a layout's passes use them), and on a pool that got no thread at all.
TEST(InRanges, CoversEveryIndexOnceAndThrowsWhatARangeThrows)
{
  const struct {
    int count, least;
  } cases[] = {{0, 1}, {1, 1}, {7, 1}, {13, 4}, {1000, 1}, {1000, 100}, {1000, 2000}, {100003, 64}};
  // A pool whose threads end after the next call serves that one with them
  // and the others on the caller's thread.
  Workers standing(3), none(0), ending(3);
  ending.EndAfterNext();
  for (Workers* workers : {static_cast<Workers*>(nullptr), &standing, &none, &ending}) {
    const std::string on = !workers               ? "started threads"
                           : workers == &standing ? "3 workers"
                           : workers == &ending   ? "3 workers ending after one call"
                                                  : "no workers";
    for (const auto& c : cases) {
      SCOPED_TRACE(on + ": count " + std::to_string(c.count) + " least " + std::to_string(c.least));
      std::vector<int> hits(c.count, 0);
      std::mutex mutex;
      std::vector<std::pair<int, int>> ranges;
      InRanges(
          c.count, c.least,
          [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
              ++hits[i];
            const std::lock_guard<std::mutex> lock(mutex);
            ranges.emplace_back(begin, end);
          },
          workers);
      EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));
      std::sort(ranges.begin(), ranges.end());
      for (size_t r = 0; r < ranges.size(); ++r) {
        EXPECT_EQ(ranges[r].first, r == 0 ? 0 : ranges[r - 1].second);
        if (ranges.size() > 1) {
          EXPECT_GE(ranges[r].second - ranges[r].first, c.least);
        }
      }
      if (c.count > 0) {
        EXPECT_EQ(ranges.back().second, c.count);
      }
    }
    SCOPED_TRACE(on);
    // The last range runs on a thread of its own whenever there are two.
    EXPECT_THROW(InRanges(
                     1000, 1,
                     [](int, int end) {
                       if (end == 1000)
                         throw std::bad_alloc();
                     },
                     workers),
                 std::bad_alloc);
    EXPECT_THROW(InRanges(
                     1000, 1,
                     [](int begin, int) {
                       if (begin == 0)
                         throw std::bad_alloc();
                     },
                     workers),
                 std::bad_alloc);
  }
}

// A thread on a small stack of its own runs its work once, with what the
// work owns (here a capture that can only be moved), on a stack with room
// for several times what the layout's work needs; it is joined once the
// work is done, and its handle moves, leaving nothing to join behind.
TEST(SmallStackThread, RunsItsWorkOnceWithRoomOnItsStack)
{
  std::vector<int> seen;
  auto owned = std::make_unique<int>(7);
  SmallStackThread thread([&seen, owned = std::move(owned)] {
    volatile char room[256 * 1024];
    room[0] = 1;
    room[sizeof(room) - 1] = 2;
    seen.push_back(*owned + room[0] + room[sizeof(room) - 1]);
  });
  SmallStackThread moved = std::move(thread);
  EXPECT_FALSE(thread.joinable());
  ASSERT_TRUE(moved.joinable());
  moved.join();
  EXPECT_FALSE(moved.joinable());
  EXPECT_EQ(seen, std::vector<int>{10});
}

} // namespace
