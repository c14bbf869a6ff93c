// The panel laid out by Dear ImGui without a window, the pointer and the
// keys fed in by hand, frame by frame: typed values apply when done,
// messages go when they stop being true, and the panel narrows without
// cutting a label and folds in a small window.
#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <string>

#include "Commands.h"
#include "Panel.h"
#include "PanelField.h"
#include "Window.h"
#include "text_files.h"
#include "window_fixture.h"

namespace {

constexpr int kEnter = 13, kEscape = 27;

class ImGuiFrames : public TempFolderTest {
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 800);
    io.DeltaTime = 1.0f / 60;
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::StyleColorsLight();
  }
  void TearDown() override
  {
    ImGui::DestroyContext();
    TempFolderTest::TearDown();
  }

  // One frame of `draw`, with the left button and Control as given.
  void Frame(const std::function<void()>& draw, bool left = false, bool control = false)
  {
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = left;
    io.KeyCtrl = control;
    ImGui::NewFrame();
    draw();
    ImGui::Render();
  }
  // A click at `at`: pressed one frame, released the next.
  void Click(const std::function<void()>& draw, ImVec2 at, bool control = false)
  {
    ImGui::GetIO().MousePos = at;
    Frame(draw, false, control);
    Frame(draw, true, control);
    Frame(draw, false, control);
  }
  void Type(const std::function<void()>& draw, const char* text)
  {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    Frame(draw);
  }
  // A key held for one frame, then let go.
  void Press(const std::function<void()>& draw, int key)
  {
    ImGui::GetIO().KeysDown[key] = true;
    Frame(draw);
    ImGui::GetIO().KeysDown[key] = false;
    Frame(draw);
  }
};

// One field alone, in a window of its own at the top left.
class Field : public ImGuiFrames {
protected:
  double shown = 5;
  int applied = 0;
  double last = 0;
  FieldTyping typing;
  ImVec2 centre;

  std::function<void()> Draw()
  {
    return [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("field", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
      double value = 0;
      if (ValueField(typing, 1, "Value", shown, 0.1f, 0, 100, "%.3f", value)) {
        ++applied;
        last = shown = value;
      }
      const ImVec2 a = ImGui::GetItemRectMin();
      centre = ImVec2(a.x + 20, 0.5f * (a.y + ImGui::GetItemRectMax().y));
      ImGui::Text("below");
      ImGui::End();
    };
  }
  void StartTyping()
  {
    Frame(Draw());
    Click(Draw(), centre, true);
    ASSERT_EQ(typing.field, 1) << "Ctrl+click types into the field";
  }
};

TEST_F(Field, ATypedValueAppliesOnEnterNotAtEveryCharacter)
{
  StartTyping();
  for (const char* c : {"0", ".", "5"}) {
    Type(Draw(), c);
    EXPECT_EQ(applied, 0) << "after " << c;
  }
  EXPECT_EQ(shown, 5);
  Press(Draw(), kEnter);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(last, 0.5);
  EXPECT_EQ(typing.field, -1);
}

TEST_F(Field, ATypedValueAppliesWhenTheFieldIsLeftAndEscapeDropsIt)
{
  StartTyping();
  Type(Draw(), "12");
  Click(Draw(), ImVec2(600, 500)); // outside the field
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(last, 12);

  StartTyping();
  Type(Draw(), "77");
  Press(Draw(), kEscape);
  EXPECT_EQ(applied, 1) << "dropped";
  EXPECT_EQ(shown, 12);
  EXPECT_EQ(typing.field, -1);

  StartTyping();
  Click(Draw(), ImVec2(600, 500));
  EXPECT_EQ(applied, 1) << "left untouched, nothing applies";
}

TEST_F(Field, ADragAppliesAsItGoes)
{
  Frame(Draw());
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = centre;
  Frame(Draw());
  Frame(Draw(), true);
  int during = 0;
  for (int i = 1; i <= 5; ++i) {
    io.MousePos = ImVec2(centre.x + 10.0f * i, centre.y);
    Frame(Draw(), true);
    during = applied;
  }
  EXPECT_GE(during, 4) << "each move applies";
  EXPECT_GT(shown, 5);
  Frame(Draw());
  EXPECT_EQ(typing.field, -1);
}

// The whole panel of a window at start-up.
class WholePanel : public ImGuiFrames {
protected:
  void SetUp() override
  {
    ImGuiFrames::SetUp();
    Design design;
    design.path = Path("design.ps");
    window = StartUpWindow(design);
  }
  std::function<void()> Draw()
  {
    return [this] { EndFrame(*window, DrawPanel(*window)); };
  }
  // Frames until the layout is as in the frame before, as the viewer does.
  void Settle()
  {
    for (int i = 0; i < 4; ++i)
      Frame(Draw());
  }
  ImGuiWindow* Panel() const { return ImGui::FindWindowByName("Pelvanor"); }
  // The middle of the item labelled `label`, found as the pointer finds it.
  ImVec2 Find(const char* label)
  {
    const ImGuiID id = ImHashStr(label, 0, Panel()->ID);
    const ImVec2 pos = Panel()->Pos;
    for (float y = pos.y; y < pos.y + Panel()->Size.y; y += 3) {
      ImGui::GetIO().MousePos = ImVec2(pos.x + 40, y);
      Frame(Draw());
      if (ImGui::GetCurrentContext()->HoveredId == id)
        return ImGui::GetIO().MousePos;
    }
    ADD_FAILURE() << "no item " << label;
    return ImVec2(0, 0);
  }
  std::unique_ptr<Window> window;
};

TEST_F(WholePanel, HeightTypedIsBuiltOnceOnEnter)
{
  Settle();
  const ImVec2 height = Find("Height");
  ::testing::internal::CaptureStdout();
  Click(Draw(), height, true);
  Type(Draw(), "0");
  Type(Draw(), ".");
  Type(Draw(), "5");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing is built half typed";
  EXPECT_EQ(window->design.strip.h, 5);
  ::testing::internal::CaptureStdout();
  Press(Draw(), kEnter);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "h = 0.5\n");
  EXPECT_EQ(window->built.strip.h, 0.5);
  ::testing::internal::CaptureStdout();
  window_key_down(*window, 'Z', 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Undo: h = 5\n") << "one edit";
}

TEST_F(WholePanel, ARefusedPaperStaysBesideItsErrorUntilThePaperChanges)
{
  Settle();
  const ImVec2 paper = Find("Paper");
  ::testing::internal::CaptureStdout();
  Click(Draw(), paper);
  Type(Draw(), "b9");
  Click(Draw(), ImVec2(100, 700)); // leaving the field applies it
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("[ERROR] paper \"A4b9\": ", 0), 0u) << out;
  EXPECT_EQ(window->panel.paper_message.rfind("[ERROR] Paper \"A4b9\"", 0), 0u);
  EXPECT_STREQ(window->panel.paper.data(), "A4b9") << "the refused text stays to be mended";
  Settle();
  EXPECT_FALSE(window->panel.paper_message.empty()) << "still true";

  // The paper changes another way: the message goes with the refused text.
  ::testing::internal::CaptureStdout();
  std::string message;
  Print(SetPaper(window->design, "a3", 10, message));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Paper: A3\n");
  Settle();
  EXPECT_EQ(window->panel.paper_message, "");
  EXPECT_STREQ(window->panel.paper.data(), "A3");
}

TEST_F(WholePanel, WhatASaveSaidGoesWhenTheDesignChanges)
{
  Settle();
  ::testing::internal::CaptureStdout();
  window->design.strip.h = 0;
  SaveNow(*window);
  Settle();
  EXPECT_EQ(window->panel.save_message.rfind("[ERROR] Cannot build the strip", 0), 0u);
  key_down(*window, '3', 0); // the strip is back
  Settle();
  EXPECT_EQ(window->panel.save_message, "");
  SaveNow(*window);
  Settle();
  EXPECT_EQ(window->panel.save_message, "Wrote " + Path("design.ps"));
  std::string message;
  SetPaper(window->design, "a3", 10, message);
  Settle();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(window->panel.save_message, "") << "the file no longer holds the design shown";
}

TEST_F(WholePanel, NarrowsWithoutCuttingALabelAndFoldsInASmallWindow)
{
  for (const float width : {1280.0f, 800.0f, 640.0f, 600.0f, 599.0f, 400.0f, 1000.0f}) {
    SCOPED_TRACE(width);
    ImGui::GetIO().DisplaySize = ImVec2(width, 700);
    Settle();
    ImGuiWindow* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Collapsed, width < kFoldBelowWidth);
    EXPECT_LE(panel->Pos.x + panel->Size.x, width + 0.5f);
    if (!panel->Collapsed) {
      // Everything laid out fits inside the panel's width, labels included.
      EXPECT_LE(panel->ContentSizeIdeal.x, panel->ContentRegionRect.GetWidth() + 0.5f);
      EXPECT_LE(panel->Size.x, 0.5f * width) << "the scene keeps most of the window";
      EXPECT_TRUE(window->panel.whole);
    }
  }
}

} // namespace
