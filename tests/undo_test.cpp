// Undo and redo over the design: a table of edits through the commands,
// each recorded, undone to the start and redone to the end; the window's
// keys and panel alike, without a window.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Commands.h"
#include "Undo.h"
#include "Window.h"
#include "window_fixture.h"

namespace {

constexpr int kShift = 1, kControl = 2;

// undo_line names the value that comes back, not the one the edit set, so it depends on the rows
// before.
struct Edit {
  const char* name;
  std::function<void(Design&)> run;
  const char* undo_line; // what undoing it prints
};

// Every kind of design change there is, in a row.
const std::vector<Edit>& Edits()
{
  // Order matters: key 3 takes h from 5 to 5.1, so undoing the later height field prints 5.1. A
  // new row that touches a value changes the line of the next row that touches it.
  static const std::vector<Edit> edits = {
      {"key 1", [](Design& d) { StepRadius(d, 1, 0); }, "Undo: r1 = 3"},
      {"key Shift+2", [](Design& d) { StepRadius(d, 2, kShift); }, "Undo: r2 = 1.5"},
      {"key 3", [](Design& d) { StepHeight(d, 0); }, "Undo: h = 5"},
      {"key =", [](Design& d) { StepCutAngle(d, true); }, "Undo: Angle = 0.25 pi = 45 deg"},
      {"key ]", [](Design& d) { StepResolution(d, true); }, "Undo: Resolution: 100"},
      {"bottom field", [](Design& d) { SetField(d, DesignField::kBottomCircumference, 20); },
       "Undo: r1 = 3.1"},
      {"height field", [](Design& d) { SetField(d, DesignField::kHeight, 7.5); }, "Undo: h = 5.1"},
      {"equidistant field", [](Design& d) { SetField(d, DesignField::kEquidistant, 1); },
       "Undo: Equidistant: off"},
      {"gap field", [](Design& d) { SetField(d, DesignField::kGap, 2); }, "Undo: Gap = 0.75 mm"},
      {"glue field", [](Design& d) { SetField(d, DesignField::kGlue, 5); }, "Undo: Glue = 0 mm"},
      {"paper and margin",
       [](Design& d) {
         std::string message;
         SetPaper(d, "a3", 12, message);
       },
       "Undo: Paper: A4, Margin = 10 mm"},
      {"file", [](Design& d) { SetPath(d, "cone.pdf"); }, "Undo: File: test.ps"},
      {"picture", [](Design& d) { SetImage(d, "art.png"); }, "Undo: Image: none"},
      {"picture's fit", [](Design& d) { SetImageFit(d, PictureFit::kTile); }, "Undo: Image fit: stretch"},
      {"picture cleared", [](Design& d) { SetImage(d, ""); }, "Undo: Image: art.png"},
  };
  return edits;
}

// designs[i] is the design before edit i and designs[i + 1] the one after it, so the way back
// compares with i and the way forth with i + 1.
TEST(Undo, EveryEditOfATableGoesBackAndForthWithItsLine)
{
  DesignHistory history;
  Design design;
  std::vector<Design> designs = {design};
  for (const Edit& edit : Edits()) {
    const Design before = design;
    edit.run(design);
    RecordEdit(history, before, design);
    designs.push_back(design);
  }
  EXPECT_EQ(RedoEdit(history, design), ConsoleLines{"Nothing to redo"});
  // i-- > 0 tests before it counts down, so the unsigned index runs from the last row to row 0 and
  // the body does not see it wrap.
  for (size_t i = Edits().size(); i-- > 0;) {
    SCOPED_TRACE(Edits()[i].name);
    EXPECT_EQ(UndoEdit(history, design), ConsoleLines{Edits()[i].undo_line});
    EXPECT_TRUE(SameDesign(design, designs[i]));
  }
  EXPECT_FALSE(CanUndo(history));
  EXPECT_EQ(UndoEdit(history, design), ConsoleLines{"Nothing to undo"});
  EXPECT_TRUE(SameDesign(design, Design()));
  for (size_t i = 0; i < Edits().size(); ++i) {
    SCOPED_TRACE(Edits()[i].name);
    const ConsoleLines line = RedoEdit(history, design);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rfind("Redo: ", 0), 0u) << line[0];
    EXPECT_TRUE(SameDesign(design, designs[i + 1]));
  }
  EXPECT_FALSE(CanRedo(history));
}

TEST(Undo, AnEditThatChangesNothingIsNoStepAndANewEditForgetsWhatWasUndone)
{
  DesignHistory history;
  Design design;
  RecordEdit(history, design, design);
  EXPECT_FALSE(CanUndo(history));
  Design next = design;
  StepHeight(next, 0);
  RecordEdit(history, design, next);
  // Puts next back to the starting height and leaves one step to redo; the edit recorded from
  // there must drop it.
  UndoEdit(history, next);
  ASSERT_TRUE(CanRedo(history));
  Design other = next;
  StepRadius(other, 1, 0);
  RecordEdit(history, next, other);
  EXPECT_FALSE(CanRedo(history));
  EXPECT_EQ(UndoEdit(history, other), ConsoleLines{"Undo: r1 = 3"});
}

TEST(Undo, AThousandStepsAreKeptAndTheOldestForgotten)
{
  static_assert(kUndoSteps >= 100, "at least a hundred steps back");
  DesignHistory history;
  Design design;
  const int edits = static_cast<int>(kUndoSteps) + 5;
  // Each round must change the resolution, since a record of two equal designs is no step and the
  // counts below would fall short.
  for (int i = 0; i < edits; ++i) {
    const Design before = design;
    StepResolution(design, true);
    RecordEdit(history, before, design);
  }
  int undone = 0;
  while (CanUndo(history)) {
    UndoEdit(history, design);
    ++undone;
  }
  EXPECT_EQ(undone, static_cast<int>(kUndoSteps));
  // Undoing starts from the newest step, so it ends at the state after the five lost edits: 100
  // and five steps of 10, 150.
  EXPECT_EQ(design.strip.cir_res, 100 + 10 * 5) << "the five oldest are forgotten";
}

// The window: keys, a drag of the panel (one step however long) and a
// typed value, undone by Ctrl+Z and redone by Ctrl+Shift+Z and Ctrl+Y,
// each printing its line and rebuilding the strip.
TEST(Undo, TheWindowsKeysAndPanelAreUndoneOneEditAtATime)
{
  const std::unique_ptr<Window> window = StartUpWindow();
  Window& w = *window;
  // GoogleTest allows one capture of standard output at a time, so press must not be called
  // between a capture's start and its end below.
  const auto press = [&](unsigned char key, int modifier) {
    ::testing::internal::CaptureStdout();
    window_key_down(w, key, modifier);
    return ::testing::internal::GetCapturedStdout();
  };
  ::testing::internal::CaptureStdout();
  key_down(w, '3', 0);
  key_down(w, '3', 0);
  // A drag over several frames, the field held throughout.
  w.panel.editing = true;
  // Three values with an EndFrame each, yet one step: it closes at the EndFrame after editing goes
  // false. The first undo therefore prints r1 = 3 and not the radius of 21.
  for (double c : {20.0, 21.0, 22.5}) {
    Print(SetField(w.design, DesignField::kBottomCircumference, c));
    EndFrame(w);
  }
  w.panel.editing = false;
  EndFrame(w);
  key_down(w, 'q', 0); // the view is no design change
  ::testing::internal::GetCapturedStdout();
  // 22.5 / (2 pi) is 3.58099 to the six digits printed; the full value is kept so that redo can be
  // compared exactly.
  const double r1_dragged = w.design.strip.r1;

  EXPECT_EQ(press('Z', kControl), "Undo: r1 = 3\n");
  EXPECT_EQ(w.design.strip.r1, 3);
  // press calls no EndFrame, so the key itself must have rebuilt the strip.
  EXPECT_TRUE(SameDesign(w.built, w.design)) << "rebuilt";
  EXPECT_EQ(press('Z', kControl), "Undo: h = 5.1\n");
  EXPECT_EQ(press('Z', kControl | kShift), "Redo: h = 5.2\n");
  EXPECT_EQ(press('Y', kControl), "Redo: r1 = 3.58099\n");
  EXPECT_EQ(w.design.strip.r1, r1_dragged);
  EXPECT_EQ(press('Y', kControl), "Nothing to redo\n");
  EXPECT_TRUE(w.view.showembedding) << "undo leaves the view";

  // Undone to a design without a strip: its error line, and an empty scene.
  ::testing::internal::CaptureStdout();
  // The EndFrame after each value makes two steps, 0 and then 4, so one undo lands on the height
  // of 0 that cannot be built.
  SetField(w.design, DesignField::kHeight, 0);
  EndFrame(w);
  SetField(w.design, DesignField::kHeight, 4);
  EndFrame(w);
  ::testing::internal::GetCapturedStdout();
  const std::string out = press('Z', kControl);
  EXPECT_EQ(out.rfind("Undo: h = 0\n[ERROR] Cannot build the strip: ", 0), 0u) << out;
  EXPECT_EQ(w.viewer.data.F.rows(), 0);
  // The failed build takes no step out of the history: the redo finds height 4 and the strip comes
  // back.
  EXPECT_EQ(press('Y', kControl), "Redo: h = 4\n");
  EXPECT_GT(w.viewer.data.F.rows(), 0);
}

} // namespace
