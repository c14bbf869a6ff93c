// How the strip winds, in colours: by piece of the template and by turn,
// on the wound strip and the flat layout alike; and the window hands the
// viewer nothing anew while nothing changed.
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "Commands.h"
#include "Pi.h"
#include "Window.h"
#include "Winding.h"
#include "window_fixture.h"

namespace {

TEST(Winding, RungsAreTheOutlinesStepsAndTheirEnds)
{
  const Strip strip = MakeStrip(Design());
  std::vector<int> lower, upper;
  RungRows(strip.outline, lower, upper);
  ASSERT_EQ(lower.size(), strip.outline.size() / 4 + 1);
  ASSERT_EQ(upper.size(), lower.size());
  for (size_t i = 0; i + 1 < lower.size(); ++i) {
    EXPECT_EQ(lower[i], strip.outline[4 * i]);
    EXPECT_EQ(lower[i + 1], strip.outline[4 * i + 1]);
    EXPECT_EQ(upper[i], strip.outline[4 * i + 2]);
    EXPECT_EQ(upper[i + 1], strip.outline[4 * i + 3]);
  }
  RungRows({}, lower, upper);
  EXPECT_TRUE(lower.empty() && upper.empty());
}

TEST(Winding, EachPieceInAColourOfItsOwnItsNumberOnItsMiddleRung)
{
  const Design design = ConeDesign(50, 30, 10, 10);
  const Strip strip = MakeStrip(design);
  const DesignFacts facts = MakeDesignFacts(design, strip);
  const std::vector<Eigen::Vector2i>& spans = facts.sheets.spans;
  ASSERT_EQ(spans.size(), 4u);
  const Eigen::RowVector3d own(0.9, 0.9, 0.9);
  Eigen::MatrixXd C;
  PieceColours(strip.V.rows(), strip.outline, spans, own, C);
  ASSERT_EQ(C.rows(), strip.V.rows());
  std::vector<int> lower, upper;
  RungRows(strip.outline, lower, upper);
  for (size_t p = 0; p < spans.size(); ++p) {
    SCOPED_TRACE(p + 1);
    for (int j = spans[p].x() + 1; j < spans[p].y(); ++j) {
      ASSERT_EQ(C.row(lower[j]), WindingColour(static_cast<int>(p))) << "rung " << j;
      ASSERT_EQ(C.row(upper[j]), WindingColour(static_cast<int>(p))) << "rung " << j;
    }
    if (p > 0) {
      EXPECT_NE(WindingColour(static_cast<int>(p)), WindingColour(static_cast<int>(p) - 1));
      EXPECT_EQ(C.row(lower[spans[p].x()]), WindingColour(static_cast<int>(p)))
          << "a shared rung begins the next";
    }
  }
  // The turn of unused vertices keeps the strip's own colour.
  EXPECT_EQ(C.row(strip.V.rows() - 1), own);

  const std::vector<PieceLabel> labels = PieceLabels(strip.outline, spans);
  ASSERT_EQ(labels.size(), spans.size());
  for (size_t p = 0; p < labels.size(); ++p) {
    EXPECT_EQ(labels[p].number, static_cast<int>(p) + 1);
    const int middle = (spans[p].x() + spans[p].y()) / 2;
    EXPECT_EQ(labels[p].lower, lower[middle]);
    EXPECT_EQ(labels[p].upper, upper[middle]);
  }
}

TEST(Winding, EachTurnInTheNextColour)
{
  const Design design = ConeDesign(50, 30, 10, 10); // 2.44 turns
  const Strip strip = MakeStrip(design);
  Eigen::MatrixXd C;
  TurnColours(strip.V, strip.outline, Eigen::RowVector3d(1, 1, 1), C);
  std::vector<int> lower, upper;
  RungRows(strip.outline, lower, upper);
  // Along the rungs the colour changes once a turn, always to the next one.
  int turn = 0;
  for (size_t j = 1; j < lower.size(); ++j) {
    ASSERT_EQ(C.row(lower[j]), C.row(upper[j]));
    if (C.row(lower[j]) != C.row(lower[j - 1])) {
      ++turn;
      EXPECT_EQ(C.row(lower[j]), WindingColour(turn)) << "rung " << j;
      EXPECT_NEAR(static_cast<double>(j) / turn, design.strip.cir_res, 2) << "a turn is cir_res rungs";
    }
  }
  EXPECT_EQ(turn, 2);
}

// The window: the viewer gets the colours asked for, per vertex only then,
// wound and flat alike, and nothing anew while nothing changed.
TEST(Winding, TheWindowColoursWhatItShowsOnlyWhenAskedAndOnce)
{
  const std::unique_ptr<Window> window = StartUpWindow(ConeDesign(50, 30, 10, 10));
  Window& w = *window;
  meshview::ViewerData& data = w.viewer.data;
  EXPECT_EQ(data.V_material_diffuse.rows(), 1) << "the strip's own colours are one colour, not a buffer";

  SetColours(w.view, StripColours::kTurns);
  EndFrame(w);
  ASSERT_EQ(data.V_material_diffuse.rows(), w.strip->V.rows());
  Eigen::MatrixXd turns;
  TurnColours(w.strip->V, w.strip->outline, Eigen::RowVector3d(0.95, 0.75, 0.25), turns);
  EXPECT_TRUE(data.V_material_diffuse.isApprox(turns));

  // By piece once the pieces are measured; until then, the own colours.
  SetColours(w.view, StripColours::kPieces);
  EndFrame(w);
  EXPECT_EQ(data.V_material_diffuse.rows(), 1);
  w.worker.Wait();
  pre_draw(w);
  ASSERT_TRUE(FactsCurrent(w));
  ASSERT_EQ(data.V_material_diffuse.rows(), w.strip->V.rows());
  std::set<std::vector<double>> colours;
  for (Eigen::Index i = 0; i < data.V_material_diffuse.rows(); ++i)
    colours.insert(
        {data.V_material_diffuse(i, 0), data.V_material_diffuse(i, 1), data.V_material_diffuse(i, 2)});
  EXPECT_EQ(colours.size(), 5u) << "four pieces and the unused turn";

  ::testing::internal::CaptureStdout();
  key_down(w, 'q', 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(data.V, w.strip->Vuv);
  EXPECT_EQ(data.V_material_diffuse.rows(), w.strip->V.rows()) << "the flat layout in the same colours";

  // A frame with nothing changed hands over nothing: no buffer to fill.
  data.dirty = meshview::ViewerData::DIRTY_NONE;
  for (int i = 0; i < 3; ++i) {
    pre_draw(w);
    EndFrame(w);
  }
  EXPECT_EQ(data.dirty, meshview::ViewerData::DIRTY_NONE);
  SetColours(w.view, StripColours::kOwn);
  EndFrame(w);
  EXPECT_EQ(data.V_material_diffuse.rows(), 1);
}

} // namespace
