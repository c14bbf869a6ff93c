// The panel's effects on the program, without a window: each design field's
// rebuild, line, bounds and refusals; the paper; saving through the writers;
// the pages as lines; facts made only when shown and settled.
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "DesignEdits.h"
#include "Interaction.h"
#include "PagesView.h"
#include "Panel.h"
#include "State.h"
#include "Strip.h"
#include "Template.h"
#include "text_files.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kControl = 2;

bool Exists(const std::string& path)
{
  return std::ifstream(path).good();
}

std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Start-up state: the default strip built and handed to the viewer.
class Design : public TempFolderTest {
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    ResetState();
    std::vector<int> outline;
    BuildStrip(outline);
    MeshUpdate();
    RegisterPanel(Path("design.ps"));
  }

  // Edits a field and returns what it printed; `problem` gets the refusal.
  std::string Edit(DesignField field, double value, std::string* problem = nullptr)
  {
    ::testing::internal::CaptureStdout();
    const std::string result = EditDesign(field, value);
    if (problem)
      *problem = result;
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(Design, EachFieldSetsItsValueInTheUsersUnitsPrintsTheKeysLineAndRebuilds)
{
  const struct {
    DesignField field;
    double value;
    const char* line;
    double* state;
    double expected;
  } cases[] = {
      {DesignField::kBottomCircumference, 20, "r1 = 3.1831\n", &r1, 20 / (2 * kPi)},
      {DesignField::kTopCircumference, 2 * kPi, "r2 = 1\n", &r2, 1},
      {DesignField::kHeight, 5.5, "h = 5.5\n", &h, 5.5},
      {DesignField::kCutAngle, 30, "Angle = 0.166667 pi = 30 deg\n", &cut_angle, kPi / 6},
      {DesignField::kSamples, 57.4, "Resolution: 57\n", &cir_res, 57},
      {DesignField::kGap, 2, "Gap = 2 mm\n", &gap, 0.2},
      {DesignField::kGlue, 5, "Glue = 5 mm\n", &sheet_options.glue, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    const Eigen::MatrixXd before = V;
    std::string problem = "unset";
    EXPECT_EQ(Edit(c.field, c.value, &problem), c.line);
    EXPECT_EQ(problem, "");
    EXPECT_NEAR(*c.state, c.expected, 1e-12);
    EXPECT_NEAR(DesignValue(c.field), c.field == DesignField::kSamples ? 57 : c.value, 1e-9);
    // Rebuilt and handed over, as after a key.
    EXPECT_GT(F.rows(), 0);
    EXPECT_EQ(viewer.data.F.rows(), F.rows());
    EXPECT_EQ(viewer.title(), WindowTitle());
    if (c.field != DesignField::kGlue) {
      EXPECT_FALSE(V.rows() == before.rows() && V.isApprox(before)) << "the strip did not change";
    }
  }
  SetUp();
  EXPECT_EQ(Edit(DesignField::kEquidistant, 1), "Equidistant: on\n");
  EXPECT_TRUE(equidistant);
  EXPECT_EQ(Edit(DesignField::kEquidistant, 0), "Equidistant: off\n");
  EXPECT_FALSE(equidistant);
}

TEST_F(Design, AFieldPrintsExactlyWhatTheMatchingKeyPrints)
{
  ::testing::internal::CaptureStdout();
  key_down(viewer, '3', 0);
  const std::string key_line = ::testing::internal::GetCapturedStdout();
  SetUp();
  EXPECT_EQ(Edit(DesignField::kHeight, 5.1), key_line);
  SetUp();
  ::testing::internal::CaptureStdout();
  key_down(viewer, '=', 0);
  const std::string angle_line = ::testing::internal::GetCapturedStdout();
  const double stepped = cut_angle;
  SetUp();
  EXPECT_EQ(Edit(DesignField::kCutAngle, stepped / kPi * 180), angle_line);
}

TEST_F(Design, AngleAndSamplesStayInsideTheKeyTablesBounds)
{
  const double step = cut_angle_step;
  const struct {
    DesignField field;
    double value;
    double* state;
    double expected;
  } cases[] = {
      {DesignField::kCutAngle, 90, &cut_angle, kPi / 2 - step},
      {DesignField::kCutAngle, 135, &cut_angle, kPi / 2 - step},
      {DesignField::kCutAngle, 0, &cut_angle, step},
      {DesignField::kCutAngle, -20, &cut_angle, step},
      {DesignField::kSamples, 9, &cir_res, 10},
      {DesignField::kSamples, -100, &cir_res, 10},
      {DesignField::kGap, -3, &gap, 0},
      {DesignField::kGlue, -1, &sheet_options.glue, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetUp();
    Edit(c.field, c.value);
    EXPECT_NEAR(*c.state, c.expected, 1e-12);
  }
}

TEST_F(Design, ARefusedValueEmptiesTheSceneAndTheNextSoundOneBringsTheStripBack)
{
  for (const auto& refused :
       {std::make_pair(DesignField::kHeight, 0.0), std::make_pair(DesignField::kBottomCircumference, -3.0)}) {
    SetUp();
    std::string problem;
    const std::string out = Edit(refused.first, refused.second, &problem);
    EXPECT_NE(out.find("\n[ERROR] Cannot build the strip: "), std::string::npos) << out;
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(strip_problem, problem) << "the panel shows what the console said";
    EXPECT_NE(out.find(problem), std::string::npos);
    EXPECT_EQ(viewer.data.F.rows(), 0);
    EXPECT_NE(viewer.title().find("(no strip)"), std::string::npos);

    Edit(refused.first, refused.first == DesignField::kHeight ? 5 : 18);
    EXPECT_GT(viewer.data.F.rows(), 0);
    EXPECT_EQ(strip_problem, "");
  }
}

TEST_F(Design, PaperAndMarginAsTheOptionsTakeThemOrOneErrorLine)
{
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EditPaper("a3", 15), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(sheet_options.paper_width, 297);
  EXPECT_EQ(sheet_options.paper_height, 420);
  EXPECT_EQ(sheet_options.margin, 15);
  EXPECT_TRUE(page_options_given);

  for (const auto& bad :
       {std::make_pair(std::string("b9"), 10.0), std::make_pair(std::string("12x"), 10.0)}) {
    const SheetOptions before = sheet_options;
    ::testing::internal::CaptureStdout();
    const std::string message = EditPaper(bad.first, bad.second);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(message.rfind("[ERROR] ", 0), 0u) << bad.first;
    EXPECT_EQ(out, message + "\n") << bad.first;
    EXPECT_EQ(sheet_options.paper_width, before.paper_width);
    EXPECT_EQ(sheet_options.margin, before.margin);
  }
}

TEST_F(Design, SaveWritesTheDesignNowShownThroughTheCommandLinesWriters)
{
  const std::string path = Path("saved.ps");
  Edit(DesignField::kHeight, 5.5);
  ::testing::internal::CaptureStdout();
  const std::string message = SaveDesign(path);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The one-page cutout says nothing on success, so the save says it.
  EXPECT_EQ(message, "Wrote " + path);
  EXPECT_EQ(out, message + "\n");

  // The same file as the command line's writer makes for that design.
  const std::string reference = Path("reference.ps");
  std::vector<int> outline;
  BuildStrip(outline);
  std::string report;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(WriteTemplate(reference, outline, report));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Slurp(path), Slurp(reference));
  Edit(DesignField::kHeight, 5);
  ::testing::internal::CaptureStdout();
  SaveDesign(reference);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(Slurp(path), Slurp(reference)) << "the height is in the file";
}

TEST_F(Design, SaveReportsWhatTheWritersOrTheBuilderSay)
{
  // A page format prints its own "Wrote" or "[ERROR]" line first.
  for (const char* name : {"saved.pdf", "saved.svg", "saved.dxf", "no/such/folder/saved.ps"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    ::testing::internal::CaptureStdout();
    const std::string message = SaveDesign(path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n')), message);
    EXPECT_TRUE(message.rfind("Wrote " + path, 0) == 0 || message.rfind("[ERROR] ", 0) == 0) << message;
    EXPECT_EQ(Exists(path), message.rfind("Wrote ", 0) == 0);
  }
  Edit(DesignField::kHeight, 0);
  ::testing::internal::CaptureStdout();
  const std::string message = SaveDesign(Path("refused.ps"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(message.rfind("[ERROR] Cannot build the strip: ", 0), 0u);
  EXPECT_EQ(out, message + "\n");
  EXPECT_FALSE(Exists(Path("refused.ps")));
}

TEST_F(Design, CtrlSSavesToThePanelsFileAndNoOtherKeyWritesIt)
{
  ::testing::internal::CaptureStdout();
  for (unsigned char key : {'1', '3', '=', ']', 'q', 'p', 'S'})
    panel_key_down(viewer, key, 0);
  panel_key_down(viewer, 'S', 1); // Shift+S is no save
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Exists(Path("design.ps")));
  EXPECT_EQ(panel.save_message, "");

  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(panel_key_down(viewer, 'S', kControl));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Exists(Path("design.ps")));
  EXPECT_EQ(panel.save_message, "Wrote " + Path("design.ps"));
  EXPECT_EQ(out, panel.save_message + "\n");
}

TEST(PageLines, EachPageOutlinedSideBySideWithItsPiecesInPlaceInCentimetresYUp)
{
  ResetState();
  sheet_options.margin = 10;
  Sheets sheets;
  sheets.page_width = 210;
  sheets.page_height = 297;
  sheets.pages.resize(2);
  SheetPiece piece;
  piece.cut.resize(3, 2);
  piece.cut << 20, 30, 120, 30, 20, 80;
  Eigen::MatrixX2d fold(2, 2);
  fold << 20, 40, 120, 40;
  piece.folds.push_back(fold);
  sheets.pages[1].pieces.push_back(piece);
  sheets.pieces = 1;

  Eigen::MatrixXd from, to, colours;
  PageLines(sheets, from, to, colours);
  // Per page 4 sides and 4 of the printable area; then 3 cuts and 1 fold.
  ASSERT_EQ(from.rows(), 4 + 4 + 4 + 4 + 3 + 1);
  EXPECT_EQ(to.rows(), from.rows());
  EXPECT_EQ(colours.rows(), from.rows());
  // The second page starts 1 cm right of the first one's right edge.
  EXPECT_TRUE(from.row(8).isApprox(Eigen::RowVector2d(22, 0)));
  EXPECT_TRUE(to.row(8).isApprox(Eigen::RowVector2d(43, 0)));
  // Its first cut: (20, 30) mm from the page's top left, y down.
  EXPECT_TRUE(from.row(16).isApprox(Eigen::RowVector2d(24, -3)));
  EXPECT_TRUE(to.row(16).isApprox(Eigen::RowVector2d(34, -3)));
  EXPECT_TRUE(to.row(18).isApprox(Eigen::RowVector2d(24, -3))) << "the cut is closed";
  EXPECT_TRUE(from.row(19).isApprox(Eigen::RowVector2d(24, -4)));
  EXPECT_EQ(colours.row(16), Eigen::RowVector3d(0, 0, 0));

  // Shown in place of the strip.
  ShowPages(sheets);
  EXPECT_EQ(viewer.data.F.rows(), 0);
  EXPECT_EQ(viewer.data.lines.rows(), from.rows());
  ShowPages(Sheets());
  EXPECT_EQ(viewer.data.lines.rows(), from.rows()) << "no pages keep what is shown";
}

TEST_F(Design, FactsAreMadeOnlyWhenShownAndOnceTheDesignStopsChanging)
{
  panel.facts_open = false;
  RefreshShownFacts();
  EXPECT_FALSE(RefreshShownFacts()) << "nothing shows the facts";
  EXPECT_EQ(panel.facts.key, "");

  panel.facts_open = true;
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) {
    key_down(viewer, '3', 0);
    EXPECT_FALSE(RefreshShownFacts()) << "the design changed since the last frame";
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(RefreshShownFacts());
  EXPECT_EQ(panel.facts.key, DesignKey(panel.path));
  EXPECT_TRUE(panel.facts.built);
  EXPECT_EQ(panel.facts.faces, F.rows());
  EXPECT_FALSE(RefreshShownFacts()) << "made once per design";

  // The pages view wants them as well, and gives the strip back when off.
  panel.facts_open = false;
  showpages = showembedding = true;
  Edit(DesignField::kHeight, 4);
  RefreshShownFacts();
  EXPECT_TRUE(RefreshShownFacts());
  showpages = false;
  viewer.data.set_lines(Eigen::MatrixXd::Zero(1, 2), Eigen::MatrixXd::Ones(1, 2),
                        Eigen::RowVector3d(0, 0, 0));
  RefreshShownFacts();
  EXPECT_EQ(viewer.data.lines.rows(), 0);
  EXPECT_EQ(viewer.data.F.rows(), F.rows());
}

} // namespace
