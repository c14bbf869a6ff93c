// Pieces a maker can cut and build from, over a table of cones chosen for
// what goes wrong with them: pointed ends, the gap's tails, slivers, a right
// angle, long narrow strips, tiles, with and without glue and on several
// papers. Every outline is simple, every text and mark lies inside its own
// piece, and the pages come in the pieces' order.
#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "InRanges.h"
#include "MakeSheets.h"
#include "OutlineCheck.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "PieceMarks.h"
#include "PieceRoom.h"
#include "PolygonClipping.h"
#include "ProblemWords.h"
#include "SimplePolygon.h"
#include "StripCuts.h"
#include "StripTrim.h"
#include "Workers.h"

namespace {

constexpr double kPoint = 25.4 / 72; // mm

// A cone as a user gives it (circumferences and height in cm, cut angle in
// degrees, gap in mm or negative for the default) and the paper.
struct TableCone {
  const char* name;
  double c1, c2, h, degrees;
  bool equidistant;
  double gap_mm, glue;
  double paper_width, paper_height;
  bool wide;                     // every piece has room for its number at 12 pt
  bool bottom_everywhere = true; // every piece has room for the bottom mark
};

void PrintTo(const TableCone& c, std::ostream* out)
{
  *out << c.name;
}

const std::vector<TableCone>& TableCones()
{
  static const std::vector<TableCone> cones = {
      {"pointed top", 20, 0, 5, 45, true, -1, 0, 210, 297, true},
      {"pointed top glue", 20, 0, 5, 45, true, -1, 5, 210, 297, true},
      {"pointed top long", 18.85, 0, 12, 25, true, -1, 0, 210, 297, false},
      {"pointed top long glue letter", 18.85, 0, 12, 25, true, -1, 5, 215.9, 279.4, false},
      {"pointed bottom", 0, 20, 5, 45, true, -1, 0, 210, 297, true},
      {"pointed bottom glue", 0, 20, 5, 45, true, -1, 5, 210, 297, true},
      {"sliver prone", 74.3, 32.4, 39.2, 17.1, false, -1, 0, 210, 297, true},
      {"sliver prone glue", 74.3, 32.4, 39.2, 17.1, false, -1, 5, 210, 297, true},
      {"fishtail", 60, 40, 30, 20, false, -1, 0, 210, 297, true},
      {"fishtail glue", 60, 40, 30, 20, false, -1, 5, 210, 297, true},
      {"no gap", 60, 40, 30, 20, false, 0, 0, 210, 297, true},
      {"no gap glue A3", 60, 40, 30, 20, false, 0, 5, 297, 420, true},
      {"right angle", 18.85, 9.42, 5, 90, false, -1, 0, 210, 297, true},
      {"right angle glue", 18.85, 9.42, 5, 90, false, -1, 5, 210, 297, true},
      {"right angle big glue", 100, 80, 30, 90, false, -1, 5, 210, 297, true},
      {"right angle hat", 0, 60, 25, 90, true, 0, 5, 210, 297, true},
      {"right angle cylinder A5", 30, 30, 10, 90, false, -1, 0, 148, 210, true},
      {"long narrow", 40, 30, 10, 10, false, -1, 0, 210, 297, true},
      {"long narrow glue A5", 40, 30, 10, 10, false, -1, 5, 148, 210, true},
      {"tiled", 100, 100, 40, 60, false, -1, 0, 210, 297, true},
      {"tiled concave glue", 97.7, 9.4, 34.6, 27.4, false, -1, 5, 210, 297, true},
      {"mat", 30, 20, 8, 30, false, -1, 5, 305, 305, true},
      // The top turns curl tighter than the flaps are wide.
      {"tight top wide glue", 68.47, 2.18, 16.04, 8.14, false, -1, 10, 210, 297, false, false},
      // A wide gap leaves the last turn round the point narrow enough for
      // its flap to reach across it, onto the piece's own rim.
      {"pointed top glue across the turn", 32.4, 0, 1.91, 19, true, 2.97, 9, 210, 297, false},
  };
  return cones;
}

struct Made {
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  double h = 0, gap = 0;
  SheetOptions options;
  Sheets sheets;
};

void Make(const TableCone& c, Made& m)
{
  m.h = c.h;
  // The builder checks a gap given against the turns' rise, not its own.
  const double gap = c.gap_mm < 0 ? -1 : c.gap_mm / 10;
  m.gap = StripGap(c.h, gap);
  ASSERT_FALSE(CreateCylinderWithCut(c.c1 / (2 * kPi), c.c2 / (2 * kPi), c.h, m.V, m.F, m.P, 100,
                                     c.degrees * kPi / 180, c.equidistant, m.outline, gap))
      << c.name;
  UnwarpCylinder(m.V, m.F, m.Vuv);
  m.options.paper_name = "test";
  m.options.paper_width = c.paper_width;
  m.options.paper_height = c.paper_height;
  m.options.glue = c.glue;
  m.options.design = std::string("design of ") + c.name;
  ASSERT_FALSE(SheetOptionsProblem(m.options));
  MakeSheets(m.V, m.Vuv, m.outline, m.h, m.gap, m.options, m.sheets);
}

// The rims the pages cut and the glue of the strip `m` made of `c`.
void PageStrip(const TableCone& c, const Made& m, StripRims& rims, StripGlue& glue)
{
  ReadPageRims(m.V, m.Vuv, m.outline, m.h, m.gap, rims);
  MakeStripGlue(rims, m.h - m.gap - 1e-9 * m.h, c.glue, glue);
}

class PiecesOfCones : public ::testing::TestWithParam<TableCone> {
protected:
  void SetUp() override
  {
    cone = GetParam();
    Make(cone, made);
    ASSERT_FALSE(made.sheets.pages.empty());
  }
  TableCone cone;
  Made made;
};

double PointSegmentDistance(const Eigen::Vector2d& p, const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  const Eigen::Vector2d d = b - a;
  const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
  return (a + t * d - p).norm();
}

double Cross(const Eigen::Vector2d& a, const Eigen::Vector2d& b)
{
  return a.x() * b.y() - a.y() * b.x();
}

double SegmentDistance(const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Eigen::Vector2d& c,
                       const Eigen::Vector2d& d)
{
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c),
               d4 = Cross(d - c, b - c);
  if (d1 * d2 < 0 && d3 * d4 < 0)
    return 0;
  return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                   PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

// Least distance from the polyline `L` (closed when `closed`) to the
// outline of the closed polygon `P`, every pair of segments tried.
double DistanceToOutline(const Eigen::MatrixX2d& L, bool closed, const Eigen::MatrixX2d& P)
{
  double least = INFINITY;
  const Eigen::Index m = L.rows(), n = P.rows();
  for (Eigen::Index i = 0; i < (closed ? m : m - 1); ++i)
    for (Eigen::Index k = 0; k < n; ++k)
      least = std::min(least, SegmentDistance(L.row(i).transpose(), L.row((i + 1) % m).transpose(),
                                              P.row(k).transpose(), P.row((k + 1) % n).transpose()));
  return least;
}

std::string What(const SheetPiece& piece, const std::string& what)
{
  return "piece " + std::to_string(piece.number) + " " + what;
}

// Every cut outline is a simple polygon: no corner twice, no edge back over
// the last, no two edges that cross or touch. The writers refuse any other.
TEST_P(PiecesOfCones, OutlinesAreSimple)
{
  for (const SheetPage& page : made.sheets.pages)
    for (const SheetPiece& piece : page.pieces) {
      const OutlineFlaw flaw = FindOutlineFlaw(piece.cut);
      EXPECT_FALSE(flaw) << What(piece, "flaw ") << static_cast<int>(flaw.fault) << " at "
                         << flaw.at.transpose();
    }
  EXPECT_FALSE(SheetsOutlineProblem(made.sheets));
}

// Each text's box and each mark keep at least 1 mm inside their own piece's
// cut outline; piece numbers are at 8 pt at least, at 12 pt where the strip
// is wide, join numbers and "bottom" at 8 pt at least. Tiles are cut from
// pieces whose texts are placed before, and moved per tile after.
TEST_P(PiecesOfCones, TextsAndMarksLieInsideTheirPiece)
{
  if (made.sheets.tiled)
    GTEST_SKIP() << "tiles place the texts of their pieces themselves";
  for (const SheetPage& page : made.sheets.pages)
    for (const SheetPiece& piece : page.pieces) {
      const ClipperLib::Path outline = ToClipperPath(piece.cut);
      for (const SheetText& t : piece.texts) {
        const std::string what = What(piece, "text " + t.text);
        EXPECT_GE(t.size, 8 * kPoint - 1e-9) << what;
        const Eigen::MatrixX2d box = BoxCorners(TextBox(t));
        for (Eigen::Index k = 0; k < 4; ++k)
          EXPECT_TRUE(InsidePolygon(outline, box.row(k).transpose())) << what;
        EXPECT_GE(DistanceToOutline(box, true, piece.cut), 1 - 1e-9) << what;
      }
      for (const Eigen::MatrixX2d& mark : piece.marks) {
        for (Eigen::Index k = 0; k < mark.rows(); ++k)
          EXPECT_TRUE(InsidePolygon(outline, mark.row(k).transpose())) << What(piece, "mark");
        EXPECT_GE(DistanceToOutline(mark, false, piece.cut), 1 - 1e-9) << What(piece, "mark");
      }
      // The piece's own number is its largest text of that name.
      double number = 0;
      for (const SheetText& t : piece.texts)
        if (t.text == std::to_string(piece.number))
          number = std::max(number, t.size);
      EXPECT_GE(number, (cone.wide ? 12 : 8) * kPoint - 1e-9) << What(piece, "number");
    }
}

// A piece's texts and marks do not lie over one another.
TEST_P(PiecesOfCones, TextsStandApart)
{
  if (made.sheets.tiled)
    GTEST_SKIP() << "tiles place the texts of their pieces themselves";
  for (const SheetPage& page : made.sheets.pages)
    for (const SheetPiece& piece : page.pieces)
      for (size_t i = 0; i < piece.texts.size(); ++i) {
        const OrientedBox box = TextBox(piece.texts[i]);
        for (size_t k = 0; k < i; ++k)
          EXPECT_TRUE(BoxesApart(box, TextBox(piece.texts[k]), 0.4))
              << What(piece, piece.texts[i].text + " on " + piece.texts[k].text);
        for (const Eigen::MatrixX2d& mark : piece.marks)
          for (Eigen::Index k = 0; k + 1 < mark.rows(); ++k)
            EXPECT_TRUE(SegmentApart(mark.row(k).transpose(), mark.row(k + 1).transpose(), box, 0.4))
                << What(piece, piece.texts[i].text + " on a mark");
      }
}

// No piece is too small to carry its number; every join has its number on
// both of its pieces and every piece shows which rim is the bottom.
TEST_P(PiecesOfCones, EveryPieceCarriesItsTexts)
{
  if (made.sheets.tiled)
    GTEST_SKIP() << "tiles place the texts of their pieces themselves";
  StripRims rims;
  ReadPageRims(made.V, made.Vuv, made.outline, made.h, made.gap, rims);
  std::map<std::string, int> seen;
  int pieces = 0;
  for (const SheetPage& page : made.sheets.pages)
    for (const SheetPiece& piece : page.pieces) {
      ++pieces;
      int bottoms = 0;
      for (const SheetText& t : piece.texts) {
        ++seen[t.text];
        bottoms += t.text == "bottom";
      }
      // The last turns below a nearly pointed end, a few millimetres wide
      // and curled tight, have no room for it at its least size.
      if (cone.bottom_everywhere)
        EXPECT_EQ(bottoms, 1) << What(piece, "bottom");
      else
        EXPECT_LE(bottoms, 1) << What(piece, "bottom");
    }
  // Number k names piece k and the join from piece k to piece k + 1, on
  // both; with a seam, the last number also joins the last piece to the
  // first.
  for (int k = 1; k <= pieces; ++k) {
    const int joins = k < pieces ? 2 : (rims.seam ? 2 : 0);
    EXPECT_EQ(seen[std::to_string(k)], 1 + joins) << "number " << k;
  }
}

// Piece 1, the bottom, is on page 1, and each page begins with a lower
// piece than the next (or the same, for the tiles of one piece).
TEST_P(PiecesOfCones, PagesFollowThePieces)
{
  int before = 0;
  for (size_t p = 0; p < made.sheets.pages.size(); ++p) {
    int lowest = INT32_MAX;
    for (const SheetPiece& piece : made.sheets.pages[p].pieces)
      lowest = std::min(lowest, piece.number);
    if (made.sheets.tiled) {
      EXPECT_GE(lowest, before) << "page " << p + 1;
    } else {
      EXPECT_GT(lowest, before) << "page " << p + 1;
    }
    if (p == 0) {
      EXPECT_EQ(lowest, 1);
    }
    before = lowest;
  }
}

// How far `p` lies from the closed polygon `P`'s outline, mm.
double DistanceToOutline(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  double nearest = INFINITY;
  for (Eigen::Index i = 0; i < P.rows(); ++i) {
    const Eigen::Vector2d a = P.row(i), b = P.row((i + 1) % P.rows());
    const double t =
        (b - a).squaredNorm() > 0 ? std::clamp((p - a).dot(b - a) / (b - a).squaredNorm(), 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, (a + t * (b - a) - p).norm());
  }
  return nearest;
}

// Flaps and tabs are tinted inside the cut outline, and there are some
// wherever there is glue; tiles tint their overlaps too, so a tiled piece
// has tints without glue. A tint's corner may lie on the outline itself,
// where a tile's edge clips both, to rounding.
TEST_P(PiecesOfCones, TintsLieInsideTheCut)
{
  size_t tints = 0, whole_piece_tints = 0;
  for (const SheetPage& page : made.sheets.pages)
    for (const SheetPiece& piece : page.pieces) {
      const ClipperLib::Path outline = ToClipperPath(piece.cut);
      for (const Eigen::MatrixX2d& tint : piece.tints) {
        ++tints;
        whole_piece_tints += piece.tile.empty() ? 1 : 0;
        EXPECT_FALSE(FindOutlineFlaw(tint)) << What(piece, "tint");
        for (Eigen::Index k = 0; k < tint.rows(); ++k) {
          const Eigen::Vector2d corner = tint.row(k).transpose();
          EXPECT_TRUE(InsidePolygon(outline, corner) || DistanceToOutline(piece.cut, corner) < 1e-9)
              << What(piece, "tint");
        }
        EXPECT_LT(std::abs(PolygonArea(tint)), std::abs(PolygonArea(piece.cut))) << What(piece, "tint");
      }
    }
  if (cone.glue > 0 && !made.sheets.tiled) {
    EXPECT_GT(tints, 0u);
  } else if (cone.glue == 0) {
    EXPECT_EQ(whole_piece_tints, 0u);
  }
  if (made.sheets.tiled) {
    EXPECT_GT(tints, 0u); // the overlaps
  }
}

// The reach of each block of rungs, which decides how a piece turns into
// its box, is the most any of its points reaches in each direction: a
// pointed end's points lie a hair apart and once stalled the walk round
// their hull short of the farthest, so that a piece ran past its box.
TEST_P(PiecesOfCones, BlockReachesAreTheFarthestPoints)
{
  StripRims rims;
  ReadPageRims(made.V, made.Vuv, made.outline, made.h, made.gap, rims);
  StripGlue glue;
  MakeStripGlue(rims, made.h - made.gap - 1e-9 * made.h, cone.glue, glue);
  StripSupport support;
  MakeStripSupport(rims, glue, support);
  for (Eigen::Index block = 0; block < support.fine.cols(); ++block)
    for (int k = 0; k < 2 * kSupportTurns; ++k) {
      const Eigen::Vector2d u = support.directions.col(k);
      double farthest = -INFINITY;
      for (Eigen::Index j = block * kSupportFine; j < (block + 1) * kSupportFine; ++j) {
        farthest = std::max(
            {farthest, Eigen::Vector2d(rims.lower.row(j)).dot(u), Eigen::Vector2d(rims.upper.row(j)).dot(u)});
        if (glue.width > 0 && glue.flap[j])
          farthest = std::max(farthest, (Eigen::Vector2d(rims.upper.row(j)) +
                                         glue.width * Eigen::Vector2d(glue.upper_normal.row(j)))
                                            .dot(u));
      }
      EXPECT_NEAR(support.fine(k, block), farthest, 1e-9) << "block " << block << " direction " << k;
    }
}

// Each piece's span names the builder's rungs it covers: one after another
// from the strip's start to its end.
TEST_P(PiecesOfCones, SpansFollowEachOther)
{
  const std::vector<Eigen::Vector2i>& spans = made.sheets.spans;
  ASSERT_FALSE(spans.empty());
  const int rungs = static_cast<int>(made.outline.size() / 4) + 1;
  EXPECT_GE(spans.front().x(), 0);
  EXPECT_LE(spans.back().y(), rungs - 1);
  for (size_t k = 0; k < spans.size(); ++k) {
    EXPECT_LT(spans[k].x(), spans[k].y()) << k;
    if (k > 0) {
      EXPECT_EQ(spans[k].x(), spans[k - 1].y()) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, PiecesOfCones, ::testing::ValuesIn(TableCones()),
                         [](const ::testing::TestParamInfo<TableCone>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

// The strip the pages cut begins where the upper rim rises through the
// bottom end and ends where the lower rim reaches the upper rim's top, each
// a single point: nothing below the bottom or above the upper rim's top
// line, where the builder's own strip has its tails.
TEST(ReadPageRims, TrimsTheStripToTheCone)
{
  for (const TableCone& c : TableCones()) {
    if (c.degrees == 90)
      continue;
    SCOPED_TRACE(c.name);
    Made m;
    Make(c, m);
    StripRims raw, rims;
    ReadStripRims(m.Vuv, m.outline, raw);
    ReadPageRims(m.V, m.Vuv, m.outline, m.h, m.gap, rims);
    const int n = static_cast<int>(rims.lower.rows());
    ASSERT_GE(n, 3);
    EXPECT_FALSE(rims.seam);
    const double top = m.h - m.gap;
    for (int j = 0; j < n; ++j) {
      EXPECT_GE(rims.lower_height(j), 0);
      EXPECT_GE(rims.upper_height(j), -1e-12);
      EXPECT_LE(rims.lower_height(j), top + 1e-12);
      EXPECT_LE(rims.upper_height(j), top + 1e-12);
    }
    // The ends are points; where the builder's strip reaches below the
    // bottom, the first one lies where its upper rim rises through it.
    EXPECT_LT((rims.lower.row(0) - rims.upper.row(0)).norm(), 1e-9);
    EXPECT_EQ(rims.upper_height(0), 0);
    const bool tail_below = m.V(raw.upper_rows[0], 1) < 0;
    EXPECT_EQ(rims.lower_rows[0] == -1, tail_below);
    const bool tail_above = m.V(raw.lower_rows.back(), 1) > top;
    if (tail_above) {
      EXPECT_EQ(rims.lower.row(n - 1), rims.upper.row(n - 1));
      EXPECT_EQ(rims.lower_height(n - 1), top);
    }
    // What is left turns the builder's way, and is the strip's own area in
    // space less its tails: no more, and not much less.
    Eigen::MatrixX2d whole, trimmed;
    StripPolygon(raw, 0, static_cast<int>(raw.lower.rows()) - 1, whole);
    StripPolygon(rims, 0, n - 1, trimmed);
    EXPECT_GT(PolygonArea(whole) * PolygonArea(trimmed), 0);
    double in_space = 0;
    for (Eigen::Index f = 0; f < m.F.rows(); ++f) {
      const Eigen::Vector3d a = m.V.row(m.F(f, 0)), b = m.V.row(m.F(f, 1)), c = m.V.row(m.F(f, 2));
      in_space += 100 * (b - a).cross(c - a).norm() / 2; // mm²
    }
    EXPECT_LE(std::abs(PolygonArea(trimmed)), in_space * (1 + 1e-9));
    EXPECT_GE(std::abs(PolygonArea(trimmed)), in_space * 0.97);
  }
}

// Read on threads standing by, a long strip's rims are the same to the bit
// as read alone: a plain one, and one whose pointed top is laid flat again
// from its first mirrored face, which lies in the last of the ranges.
TEST(ReadPageRims, SameOnWorkersAsAlone)
{
  const struct {
    double c1, c2, h, degrees;
    bool equidistant, relaid;
  } cones[] = {{24, 20, 300, 5, false, false}, {20, 0, 30, 3, true, true}};
  Workers workers(3);
  for (const auto& c : cones) {
    SCOPED_TRACE(c.c2);
    Eigen::MatrixXd V, P, Vuv;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    ASSERT_FALSE(CreateCylinderWithCut(c.c1 / (2 * kPi), c.c2 / (2 * kPi), c.h, V, F, P, 100,
                                       c.degrees * kPi / 180, c.equidistant, outline));
    UnwarpCylinder(V, F, Vuv);
    const double gap = StripGap(c.h, -1);
    StripRims raw, alone, shared;
    ReadStripRims(Vuv, outline, raw);
    ReadPageRims(V, Vuv, outline, c.h, gap, alone);
    ReadPageRims(V, Vuv, outline, c.h, gap, shared, &workers);
    ASSERT_GT(alone.lower.rows(), 8192); // rungs for more than one range
    EXPECT_EQ(alone.lower, shared.lower);
    EXPECT_EQ(alone.upper, shared.upper);
    EXPECT_EQ(alone.lower_height, shared.lower_height);
    EXPECT_EQ(alone.upper_height, shared.upper_height);
    EXPECT_EQ(alone.lower_rows, shared.lower_rows);
    EXPECT_EQ(alone.upper_rows, shared.upper_rows);
    EXPECT_EQ(alone.rungs, shared.rungs);
    // Whether any rung was laid flat again: the last one read from the
    // builder's strip lies elsewhere.
    const int last = static_cast<int>(alone.lower.rows()) - 2;
    const int row = alone.rungs[last];
    EXPECT_EQ((alone.lower.row(last) - raw.lower.row(row)).norm() > 1e-9, c.relaid);
  }
}

// At a right angle the strip is the cone's lateral surface in one turn: its
// rungs are the cone's straight lines from rim to rim, all as long as each
// other, its first and last rung the same line (the seam), and its area the
// lateral area of a frustum of the strip's height.
TEST(ReadPageRims, RightAngleIsTheLateralSurface)
{
  for (const TableCone& c : TableCones()) {
    if (c.degrees != 90)
      continue;
    SCOPED_TRACE(c.name);
    Made m;
    Make(c, m);
    StripRims rims;
    ReadPageRims(m.V, m.Vuv, m.outline, m.h, m.gap, rims);
    EXPECT_TRUE(rims.seam);
    const int n = static_cast<int>(rims.lower.rows());
    const double r1 = c.c1 / (2 * kPi), r2 = c.c2 / (2 * kPi), height = m.h - m.gap;
    const double slant = 10 * std::hypot(r1 - r2, height); // mm
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR((rims.upper.row(j) - rims.lower.row(j)).norm(), slant, 1e-6 * slant) << j;
    Eigen::MatrixX2d polygon;
    StripPolygon(rims, 0, n - 1, polygon);
    // Chords of 100 steps a turn fall short of the circles by their sagitta.
    const double lateral = kPi * (r1 + r2) * std::hypot(r1 - r2, height) * 100;
    EXPECT_NEAR(std::abs(PolygonArea(polygon)), lateral, 1e-3 * lateral);
    // Every piece but the cylinder's (whose strip is one page wide and cut
    // into strips of it) is glued to the next across the seam: the last
    // one's tab and the first one's join mark carry the last number.
    double pieces_area = 0;
    for (const SheetPage& page : m.sheets.pages)
      for (const SheetPiece& piece : page.pieces)
        pieces_area += std::abs(PolygonArea(piece.cut));
    EXPECT_GE(pieces_area, std::abs(PolygonArea(polygon)) * (1 - 1e-9));
  }
}

// A pass told to stop cuts no more pieces; one whose stop is never set cuts
// what a pass without one does.
TEST(CutStrip, StopsWhenToldTo)
{
  const TableCone& c = TableCones().front();
  Made m;
  Make(c, m);
  StripRims rims;
  StripGlue glue;
  PageStrip(c, m, rims, glue);
  StripSupport support;
  MakeStripSupport(rims, glue, support);
  const double width = (c.paper_width - 20) / 2, height = (c.paper_height - 40) / 2;
  std::vector<PieceCut> alone, going, stopped;
  CutStrip(rims, glue, support, width, height, alone);
  const std::atomic<bool> go(false), stop(true);
  CutStrip(rims, glue, support, width, height, going, &go);
  CutStrip(rims, glue, support, width, height, stopped, &stop);
  ASSERT_FALSE(alone.empty());
  ASSERT_EQ(going.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(going[i].a, alone[i].a);
    EXPECT_EQ(going[i].b, alone[i].b);
  }
  EXPECT_TRUE(stopped.empty());
}

// A long strip's support made beside the passes over it, by the passes
// alone or with threads that only make it, is the support made first, to
// the bit, and the passes cut what they cut over that.
TEST(StartStripSupport, PassesBesideTheMakingCutAsAfterIt)
{
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  const double h = 300;
  ASSERT_FALSE(
      CreateCylinderWithCut(24 / (2 * kPi), 20 / (2 * kPi), h, V, F, P, 100, 5 * kPi / 180, false, outline));
  UnwarpCylinder(V, F, Vuv);
  StripRims rims;
  ReadPageRims(V, Vuv, outline, h, StripGap(h, -1), rims);
  StripGlue glue;
  MakeStripGlue(rims, h, 0, glue);
  ASSERT_GT(rims.lower.rows(), 4 * kSupportCoarse * kSupportChunk); // several chunks
  const std::vector<Eigen::Vector2d> boxes = {{190, 257}, {190, 22.5}, {22.9, 257}};
  StripSupport made;
  MakeStripSupport(rims, glue, made);
  std::vector<std::vector<PieceCut>> after(boxes.size());
  for (size_t k = 0; k < boxes.size(); ++k)
    CutStrip(rims, glue, made, boxes[k].x(), boxes[k].y(), after[k]);
  Workers workers(4);
  for (const int makers : {0, 2}) {
    SCOPED_TRACE(makers);
    StripSupport support;
    SupportMaking making;
    StartStripSupport(rims, glue, support, making, &workers);
    std::vector<std::vector<PieceCut>> beside(boxes.size());
    const int passes = static_cast<int>(boxes.size());
    InRanges(
        passes + makers, 1,
        [&](int begin, int end) {
          for (int k = begin; k < end; ++k)
            if (k < passes)
              CutStrip(rims, glue, support, boxes[k].x(), boxes[k].y(), beside[k]);
            else
              MakeSupportChunks(making);
        },
        &workers);
    FinishStripSupport(support);
    EXPECT_EQ(support.making, nullptr);
    EXPECT_EQ(support.fine, made.fine);
    EXPECT_EQ(support.coarse, made.coarse);
    EXPECT_EQ(support.heading, made.heading);
    for (size_t k = 0; k < boxes.size(); ++k) {
      ASSERT_EQ(beside[k].size(), after[k].size());
      for (size_t i = 0; i < after[k].size(); ++i) {
        EXPECT_EQ(beside[k][i].b, after[k][i].b);
        EXPECT_EQ(beside[k][i].fit.size, after[k][i].fit.size);
      }
    }
  }
}

// Join marks sit nearer the lower rim than the upper, the same on both
// pieces of a join, so that a join fits one way only; each runs along the
// strip into its piece.
TEST(MakePiece, JoinMarksSitNearerTheLowerRim)
{
  int cones = 0;
  for (const TableCone& c : TableCones()) {
    SCOPED_TRACE(c.name);
    Made m;
    Make(c, m);
    StripRims rims;
    StripGlue glue;
    PageStrip(c, m, rims, glue);
    // Pieces of half a page, so that most strips have joins.
    const double width = (c.paper_width - 20) / 2, height = (c.paper_height - 40) / 2;
    std::vector<PieceCut> cuts;
    CutStrip(rims, glue, width, height, cuts);
    const int count = static_cast<int>(cuts.size());
    if (count < 2 || std::any_of(cuts.begin(), cuts.end(), [&](const PieceCut& cut) {
          return !RectangleFits(cut.fit.size, width, height);
        }))
      continue;
    ++cones;
    std::map<int, std::vector<double>> shares; // per join rung, where its marks cross the rung
    for (int i = 0; i < count; ++i) {
      PieceJoins joins;
      joins.start = i > 0 ? i : 0;
      joins.end = i + 1 < count ? i + 1 : 0;
      joins.tab = i + 1 < count;
      SheetPiece piece;
      MakePiece(rims, glue, cuts[i].a, cuts[i].b, i + 1, joins, piece);
      for (const int j : {cuts[i].a, cuts[i].b}) {
        if (j == 0 || j == static_cast<int>(rims.lower.rows()) - 1)
          continue;
        const Eigen::Vector2d lower = rims.lower.row(j), upper = rims.upper.row(j);
        const Eigen::Vector2d rung = upper - lower;
        for (const Eigen::MatrixX2d& mark : piece.marks) {
          // A join mark starts a little in from the rung and runs away from it.
          const Eigen::Vector2d p = mark.row(0), q = mark.row(mark.rows() - 1);
          const double from = std::abs(Cross(rung, p - lower)) / rung.norm();
          const double to = std::abs(Cross(rung, q - lower)) / rung.norm();
          if (mark.rows() != 2 || from > 2 || to < from + 0.5)
            continue;
          // Where the mark's line meets the rung, as a share from the lower rim.
          const Eigen::Vector2d d = q - p;
          const double t = Cross(p - lower, d) / Cross(rung, d);
          shares[j].push_back(t);
        }
      }
    }
    ASSERT_FALSE(shares.empty());
    for (const auto& [j, on] : shares) {
      for (const double t : on) {
        EXPECT_GT(t, 0) << "rung " << j;
        EXPECT_LT(t, 0.45) << "rung " << j;
      }
      if (on.size() == 2) {
        EXPECT_NEAR(on[0], on[1], 1e-9) << "rung " << j;
      }
    }
  }
  EXPECT_GE(cones, 8);
}

// The default cone cut as flat as the keys go: a long thin strip of many
// turns, which lies over itself in the flat within a full turn of it, so
// no piece may turn that far. Every outline is simple.
TEST(MakeSheets, FlatCutsOfTheDefaultConeGiveSimpleOutlines)
{
  for (const double degrees : {0.703125, 1.0, 2.0, 5.0}) {
    SCOPED_TRACE(degrees);
    Made m;
    Make(TableCone{"flat", 3 * 2 * kPi, 1.5 * 2 * kPi, 5, degrees, false, -1, 0, 210, 297, false}, m);
    ASSERT_FALSE(m.sheets.pages.empty());
    EXPECT_FALSE(SheetsOutlineProblem(m.sheets));
    for (const SheetPage& page : m.sheets.pages)
      for (const SheetPiece& piece : page.pieces)
        EXPECT_FALSE(FindOutlineFlaw(piece.cut)) << "piece " << piece.number;
  }
}

// The first piece whose outline is not simple is named with its page, the
// flaw and where it is, in the words the writers print; a strip that folds
// over itself, where its turns rise less than the gap, before any.
TEST(SheetsOutlineProblem, NamesTheFirstPieceThatIsNotSimple)
{
  Sheets sheets;
  sheets.pages.resize(2);
  SheetPiece square, bow_tie;
  square.number = 1;
  square.cut.resize(4, 2);
  square.cut << 10, 10, 50, 10, 50, 50, 10, 50;
  bow_tie.number = 3;
  bow_tie.cut.resize(4, 2);
  bow_tie.cut << 10, 10, 50, 50, 50, 10, 10, 50;
  sheets.pages[0].pieces = {square};
  EXPECT_FALSE(SheetsOutlineProblem(sheets));
  EXPECT_EQ(ProblemWords(SheetsOutlineProblem(sheets)), "");
  sheets.pages[1].pieces = {square, bow_tie};
  const OutlineProblem problem = SheetsOutlineProblem(sheets);
  EXPECT_EQ(problem.fault, OutlineFault::kCrossing);
  EXPECT_EQ(problem.piece, 3);
  EXPECT_EQ(problem.page, 2);
  EXPECT_EQ(ProblemWords(problem),
            "the cut outline of piece 3 on page 2 crosses itself near 10.0 mm across and "
            "10.0 mm down the page, so no cutter could follow it; nothing was written");

  // The default cone's strip as flat as the budget allows a long run of:
  // its narrow turns near the top rise 0.35 mm, less than the 0.5 mm gap.
  Made m;
  Make(TableCone{"folded", 3 * 2 * kPi, 1.5 * 2 * kPi, 5, 0.215, false, -1, 0, 210, 297, false}, m);
  const OutlineProblem folded = TemplateProblem(m.V, m.outline, m.h, m.gap, m.sheets);
  EXPECT_TRUE(folded.folded);
  EXPECT_NEAR(folded.height, 2.9, 0.05);
  // Below that height it is a strip: its flat cuts of a wider cone are not
  // folded, and their sheets are what decides.
  Made fine;
  Make(TableCone{"flat", 3 * 2 * kPi, 1.5 * 2 * kPi, 5, 1, false, -1, 0, 210, 297, false}, fine);
  EXPECT_FALSE(TemplateProblem(fine.V, fine.outline, fine.h, fine.gap, fine.sheets));
  EXPECT_EQ(TemplateProblem(fine.V, fine.outline, fine.h, fine.gap, sheets).piece, 3);
}

// A text's box is the same whichever way up UprightText turns it, and
// holds the glyphs of the model the writers size texts by.
TEST(TextBox, StaysPutWhenTurnedUpright)
{
  for (const double angle : {0.0, 30.0, 100.0, 179.0, -120.0}) {
    SheetText t;
    t.text = "12";
    t.size = 4;
    t.angle = angle;
    t.at = Eigen::Vector2d(40, 60);
    const Eigen::Matrix<double, 4, 2> before = BoxCorners(TextBox(t));
    SheetText turned = t;
    UprightText(turned);
    const Eigen::Matrix<double, 4, 2> after = BoxCorners(TextBox(turned));
    // The same four corners, in some order.
    for (int k = 0; k < 4; ++k) {
      double nearest = INFINITY;
      for (int i = 0; i < 4; ++i)
        nearest = std::min(nearest, (after.row(i) - before.row(k)).norm());
      EXPECT_LT(nearest, 1e-9) << angle;
    }
    const OrientedBox box = TextBox(t);
    EXPECT_GE(box.length, 0.6 * 4 * 2);
    EXPECT_GE(box.height, 0.8 * 4);
  }
}

} // namespace
