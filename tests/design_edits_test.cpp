// The panel's effects on the program, without a window: each design field's
// rebuild, line, bounds and refusals; the paper; saving through the writers;
// the pages as lines; facts made only when shown and settled.
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "Commands.h"
#include "PagePicture.h"
#include "PagesView.h"
#include "Panel.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "Template.h"
#include "Window.h"
#include "text_files.h"
#include "window_fixture.h"

namespace {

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
class DesignEdits : public TempFolderTest {
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    Design design;
    design.path = Path("design.ps");
    window = StartUpWindow(design);
  }

  // Edits a field as the panel does, then settles the window as the frame's
  // end does, and returns what was printed; `problem` gets the builder's
  // refusal.
  std::string Edit(DesignField field, double value, std::string* problem = nullptr)
  {
    ::testing::internal::CaptureStdout();
    Print(SetField(window->design, field, value));
    Print(Settle(*window));
    if (problem)
      *problem = ProblemWords(strip().problem);
    return ::testing::internal::GetCapturedStdout();
  }

  // Saves the design to `path`, as the panel's Save does; returns the line
  // the panel shows.
  std::string Save(const std::string& path)
  {
    window->design.path = path;
    SaveNow(*window);
    return window->panel.save_message;
  }

  const Strip& strip() const { return *window->strip; }
  StripShape& shape() { return window->design.strip; }

  std::unique_ptr<Window> window;
};

TEST_F(DesignEdits, EachFieldSetsItsValueInTheUsersUnitsPrintsTheKeysLineAndRebuilds)
{
  const struct {
    DesignField field;
    double value;
    const char* line;
    double (*state)(const Design&);
    double expected;
  } cases[] = {
      {DesignField::kBottomCircumference, 20, "r1 = 3.1831\n", [](const Design& d) { return d.strip.r1; },
       20 / (2 * kPi)},
      {DesignField::kTopCircumference, 2 * kPi, "r2 = 1\n", [](const Design& d) { return d.strip.r2; }, 1},
      {DesignField::kHeight, 5.5, "h = 5.5\n", [](const Design& d) { return d.strip.h; }, 5.5},
      {DesignField::kCutAngle, 30, "Angle = 0.166667 pi = 30 deg\n",
       [](const Design& d) { return d.strip.cut_angle; }, kPi / 6},
      {DesignField::kSamples, 57.4, "Resolution: 57\n", [](const Design& d) { return d.strip.cir_res; }, 57},
      {DesignField::kGap, 2, "Gap = 2 mm\n", [](const Design& d) { return d.strip.gap; }, 0.2},
      {DesignField::kGlue, 5, "Glue = 5 mm\n", [](const Design& d) { return d.sheet.glue; }, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    const Eigen::MatrixXd before = strip().V;
    std::string problem = "unset";
    EXPECT_EQ(Edit(c.field, c.value, &problem), c.line);
    EXPECT_EQ(problem, "");
    EXPECT_NEAR(c.state(window->design), c.expected, 1e-12);
    EXPECT_NEAR(FieldValue(window->design, c.field), c.field == DesignField::kSamples ? 57 : c.value, 1e-9);
    // Rebuilt and handed over, as after a key.
    EXPECT_GT(strip().F.rows(), 0);
    EXPECT_EQ(window->viewer.data.F.rows(), strip().F.rows());
    EXPECT_EQ(window->viewer.title(), WindowTitle(window->design, strip()));
    if (c.field != DesignField::kGlue) {
      EXPECT_FALSE(strip().V.rows() == before.rows() && strip().V.isApprox(before))
          << "the strip did not change";
    }
  }
  SetUp();
  EXPECT_EQ(Edit(DesignField::kEquidistant, 1), "Equidistant: on\n");
  EXPECT_TRUE(shape().equidistant);
  EXPECT_EQ(Edit(DesignField::kEquidistant, 0), "Equidistant: off\n");
  EXPECT_FALSE(shape().equidistant);
}

TEST_F(DesignEdits, AFieldPrintsExactlyWhatTheMatchingKeyPrints)
{
  ::testing::internal::CaptureStdout();
  key_down(*window, '3', 0);
  const std::string key_line = ::testing::internal::GetCapturedStdout();
  SetUp();
  EXPECT_EQ(Edit(DesignField::kHeight, 5.1), key_line);
  SetUp();
  ::testing::internal::CaptureStdout();
  key_down(*window, '=', 0);
  const std::string angle_line = ::testing::internal::GetCapturedStdout();
  const double stepped = shape().cut_angle;
  SetUp();
  EXPECT_EQ(Edit(DesignField::kCutAngle, stepped / kPi * 180), angle_line);
}

TEST_F(DesignEdits, AngleAndSamplesStayInsideTheKeyTablesBounds)
{
  const double step = kCutAngleStep;
  const auto cut_angle = [](const Design& d) { return d.strip.cut_angle; };
  const auto cir_res = [](const Design& d) { return d.strip.cir_res; };
  const struct {
    DesignField field;
    double value;
    double (*state)(const Design&);
    double expected;
  } cases[] = {
      {DesignField::kCutAngle, 90, cut_angle, kPi / 2 - step},
      {DesignField::kCutAngle, 135, cut_angle, kPi / 2 - step},
      {DesignField::kCutAngle, 0, cut_angle, step},
      {DesignField::kCutAngle, -20, cut_angle, step},
      {DesignField::kSamples, 9, cir_res, 10},
      {DesignField::kSamples, -100, cir_res, 10},
      {DesignField::kGap, -3, [](const Design& d) { return d.strip.gap; }, 0},
      {DesignField::kGlue, -1, [](const Design& d) { return d.sheet.glue; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetUp();
    Edit(c.field, c.value);
    EXPECT_NEAR(c.state(window->design), c.expected, 1e-12);
  }
}

TEST_F(DesignEdits, ARefusedValueEmptiesTheSceneAndTheNextSoundOneBringsTheStripBack)
{
  for (const auto& refused :
       {std::make_pair(DesignField::kHeight, 0.0), std::make_pair(DesignField::kBottomCircumference, -3.0)}) {
    SetUp();
    std::string problem;
    const std::string out = Edit(refused.first, refused.second, &problem);
    EXPECT_NE(out.find("\n[ERROR] Cannot build the strip: "), std::string::npos) << out;
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(ProblemWords(strip().problem), problem) << "the panel shows what the console said";
    EXPECT_NE(out.find(problem), std::string::npos);
    EXPECT_EQ(window->viewer.data.F.rows(), 0);
    EXPECT_NE(window->viewer.title().find("(no strip)"), std::string::npos);

    Edit(refused.first, refused.first == DesignField::kHeight ? 5 : 18);
    EXPECT_GT(window->viewer.data.F.rows(), 0);
    EXPECT_EQ(ProblemWords(strip().problem), "");
  }
}

TEST_F(DesignEdits, PaperAndMarginAsTheOptionsTakeThemOrOneErrorLine)
{
  // What the console gets of a paper edit: its line, first.
  const auto edit_paper = [&](const std::string& paper, double margin) {
    std::string shown;
    const ConsoleLines said = SetPaper(window->design, paper, margin, shown);
    Print(said);
    return said.empty() ? std::string() : said.front();
  };
  const SheetOptions& sheet_options = window->design.sheet;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(edit_paper("a3", 15), "Paper: A3");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Paper: A3\nMargin = 15 mm\n");
  EXPECT_EQ(sheet_options.paper_width, 297);
  EXPECT_EQ(sheet_options.paper_height, 420);
  EXPECT_EQ(sheet_options.margin, 15);
  EXPECT_TRUE(window->design.page_options_given);

  for (const auto& bad :
       {std::make_pair(std::string("b9"), 10.0), std::make_pair(std::string("12x"), 10.0)}) {
    const SheetOptions before = sheet_options;
    ::testing::internal::CaptureStdout();
    const std::string message = edit_paper(bad.first, bad.second);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(message.rfind("[ERROR] ", 0), 0u) << bad.first;
    EXPECT_EQ(out, message + "\n") << bad.first;
    EXPECT_EQ(sheet_options.paper_width, before.paper_width);
    EXPECT_EQ(sheet_options.margin, before.margin);
  }
}

TEST_F(DesignEdits, SaveWritesTheDesignNowShownThroughTheCommandLinesWriters)
{
  const std::string path = Path("saved.ps");
  Edit(DesignField::kHeight, 5.5);
  ::testing::internal::CaptureStdout();
  const std::string message = Save(path);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The one-page cutout says nothing on success, so the save says it.
  EXPECT_EQ(message, "Wrote " + path);
  EXPECT_EQ(out, message + "\n");

  // The same file as the command line's writer makes for that design.
  const std::string reference = Path("reference.ps");
  Design design = window->design;
  design.path = reference;
  bool written = false;
  WriteTemplate(design, MakeStrip(design), written);
  ASSERT_TRUE(written);
  EXPECT_EQ(Slurp(path), Slurp(reference));
  Edit(DesignField::kHeight, 5);
  ::testing::internal::CaptureStdout();
  Save(reference);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(Slurp(path), Slurp(reference)) << "the height is in the file";
}

TEST_F(DesignEdits, SaveReportsWhatTheWritersOrTheBuilderSay)
{
  // A page format prints its own "Wrote" or "[ERROR]" line first.
  for (const char* name : {"saved.pdf", "saved.svg", "saved.dxf", "no/such/folder/saved.ps"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    ::testing::internal::CaptureStdout();
    const std::string message = Save(path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n')), message);
    EXPECT_TRUE(message.rfind("Wrote " + path, 0) == 0 || message.rfind("[ERROR] ", 0) == 0) << message;
    EXPECT_EQ(Exists(path), message.rfind("Wrote ", 0) == 0);
  }
  Edit(DesignField::kHeight, 0);
  ::testing::internal::CaptureStdout();
  const std::string message = Save(Path("refused.ps"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(message.rfind("[ERROR] Cannot build the strip: ", 0), 0u);
  EXPECT_EQ(out, message + "\n");
  EXPECT_FALSE(Exists(Path("refused.ps")));
}

TEST_F(DesignEdits, CtrlSSavesToThePanelsFileAndNoOtherKeyWritesIt)
{
  ::testing::internal::CaptureStdout();
  for (unsigned char key : {'1', '3', '=', ']', 'q', 'p', 'S'})
    window_key_down(*window, key, 0);
  window_key_down(*window, 'S', 1); // Shift+S is no save
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Exists(Path("design.ps")));
  const PanelState& panel = window->panel;
  EXPECT_EQ(panel.save_message, "");

  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(window_key_down(*window, 'S', kControl));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Exists(Path("design.ps")));
  EXPECT_EQ(panel.save_message, "Wrote " + Path("design.ps"));
  EXPECT_EQ(out, panel.save_message + "\n");
}

TEST(PageQuad, ThePageAtTrueSizeInCentimetresWithThePicturesTopLeftAtItsTopLeft)
{
  Eigen::MatrixXd V, UV;
  Eigen::MatrixXi F;
  PageQuad(Eigen::Vector2d(210, 297), V, F, UV);
  ASSERT_EQ(V.rows(), 4);
  ASSERT_EQ(F.rows(), 2);
  EXPECT_TRUE(V.colwise().minCoeff().isApprox(Eigen::RowVector3d(0, -29.7, 0)));
  EXPECT_TRUE(V.colwise().maxCoeff().isApprox(Eigen::RowVector3d(21, 0, 0)));
  for (Eigen::Index i = 0; i < 4; ++i) {
    // u follows x across the page, v goes up from its bottom edge.
    EXPECT_DOUBLE_EQ(UV(i, 0), V(i, 0) / 21);
    EXPECT_DOUBLE_EQ(UV(i, 1), 1 + V(i, 1) / 29.7);
  }
  // Both triangles face the viewer, who looks down -z.
  for (Eigen::Index f = 0; f < 2; ++f) {
    const Eigen::Vector3d a = V.row(F(f, 0)), b = V.row(F(f, 1)), c = V.row(F(f, 2));
    EXPECT_GT((b - a).cross(c - a).z(), 0);
  }

  // Shown in place of the strip, unlit, and the strip's texture off again.
  const std::unique_ptr<Window> window = StartUpWindow();
  meshview::Viewer& viewer = window->viewer;
  meshview::TextureImage picture{2, 3, std::vector<std::uint8_t>(24, 200)};
  ShowPagePicture(picture, Eigen::Vector2d(210, 297), viewer);
  EXPECT_EQ(viewer.data.F.rows(), 2);
  EXPECT_EQ(viewer.data.texture.rgba, picture.rgba);
  EXPECT_TRUE(viewer.core.show_texture);
  EXPECT_EQ(viewer.data.V_material_diffuse, Eigen::RowVector3d(0, 0, 0));
  EXPECT_EQ(viewer.data.V_material_ambient, Eigen::RowVector3d(1, 1, 1));
  MeshUpdate(*window);
  EXPECT_EQ(viewer.data.F.rows(), window->strip->F.rows());
  EXPECT_FALSE(viewer.core.show_texture);
  EXPECT_TRUE(viewer.data.texture.rgba.empty());
}

// The facts never hold up a key: they are asked of the worker, which makes
// them from the strip as built, and an answer for a design already left
// is dropped.
TEST_F(DesignEdits, FactsAreMadeOffTheKeyPathAndDroppedWhenTheDesignMovedOn)
{
  PanelState& panel = window->panel;
  panel.facts_open = false;
  EndFrame(*window);
  EXPECT_FALSE(window->worker.Busy()) << "nothing shows the facts";
  EXPECT_FALSE(window->facts);

  panel.facts_open = true;
  ::testing::internal::CaptureStdout();
  key_down(*window, '3', 0);
  EndFrame(*window);
  // The worker now has the strip as its own; the next key builds anew.
  const std::shared_ptr<Strip> asked = window->strip;
  key_down(*window, '3', 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(window->strip.get(), asked.get()) << "a strip the worker may read is never rebuilt";
  EXPECT_FALSE(FactsCurrent(*window)) << "a key does not wait for the facts";
  window->worker.Wait();
  pre_draw(*window);
  EXPECT_FALSE(FactsCurrent(*window)) << "the answer for h = 5.1 was dropped: h is 5.2";
  EndFrame(*window);
  window->worker.Wait();
  pre_draw(*window);
  ASSERT_TRUE(FactsCurrent(*window));
  EXPECT_EQ(window->facts->design.strip.h, 5.2);
  EXPECT_TRUE(window->facts->built);
  const DesignFacts fresh = MakeDesignFacts(window->design, strip());
  EXPECT_EQ(window->facts->sheets.pieces, fresh.sheets.pieces);
  EXPECT_EQ(window->facts->strip.length, fresh.strip.length);
  EndFrame(*window);
  EXPECT_FALSE(window->worker.Busy()) << "made once per design";
}

// A key builds the next strip in the storage of the last, and its normals
// in the viewer's, once nothing else holds them.
TEST_F(DesignEdits, AKeyBuildsInTheLastStripsStorageWhenNothingElseHoldsIt)
{
  const Strip* held = window->strip.get();
  const double* vertices = window->strip->V.data();
  const double* normals = window->viewer.data.F_normals_corner.data();
  ::testing::internal::CaptureStdout();
  // Keys that rebuild a strip of the same size.
  key_down(*window, '`', 0);
  key_down(*window, 'p', 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(window->strip.get(), held);
  EXPECT_EQ(window->strip->V.data(), vertices);
  EXPECT_EQ(window->viewer.data.F_normals_corner.data(), normals);
}

// With the pages shown the flat view shows the picture of a page of the
// file, once the worker has drawn it, and the strip again without them.
TEST_F(DesignEdits, ThePagesViewShowsThePictureOfThePageOnceDrawn)
{
  // A cone of 50 and 30 cm, 10 cm high, at 10 degrees: two pages of A4.
  window->design.path = Path("design.pdf");
  SetField(window->design, DesignField::kBottomCircumference, 50);
  SetField(window->design, DesignField::kTopCircumference, 30);
  SetField(window->design, DesignField::kHeight, 10);
  SetField(window->design, DesignField::kCutAngle, 10);
  Settle(*window);
  TogglePages(window->view);
  EndFrame(*window);
  EXPECT_EQ(window->viewer.data.V, strip().Vuv) << "the flat strip until the picture is there";
  window->worker.Wait();
  pre_draw(*window);
  ASSERT_TRUE(FactsCurrent(*window));
  const int pages = PrintedPageCount(*window->facts);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(window->shown.scene, Scene::kPages);
  EXPECT_EQ(window->viewer.data.F.rows(), 2);
  ASSERT_TRUE(window->picture);
  EXPECT_EQ(window->viewer.data.texture.rgba, window->picture->rgba);
  const double scale = PagePictureScale(210, 297);
  EXPECT_EQ(window->picture->width, std::lround(210 * scale));

  // The next page is asked for and shown when it comes.
  const std::vector<std::uint8_t> first = window->picture->rgba;
  window->panel.page = pages + 3; // past the last: the last
  EndFrame(*window);
  window->worker.Wait();
  pre_draw(*window);
  EXPECT_EQ(window->panel.page, pages - 1);
  EXPECT_EQ(window->picture_page, pages - 1);
  EXPECT_NE(window->picture->rgba, first);
  meshview::TextureImage expected;
  DrawPagePicture(*window->facts, pages - 1, scale, expected);
  EXPECT_EQ(window->picture->rgba, expected.rgba);

  TogglePages(window->view);
  EndFrame(*window);
  EXPECT_EQ(window->viewer.data.V, strip().Vuv);
  EXPECT_FALSE(window->viewer.core.show_texture);
}

} // namespace
