#include <cstdint>

#include <gtest/gtest.h>
#include <imgui.h>

#include "panel_fingerprint.h"

namespace {

// A Dear ImGui context without a window: the layout and the draw lists are
// all there is to compare.
struct Panel : testing::Test {
  int lines = 1;
  void SetUp() override
  {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // One pass: a window that fits its content, `lines` lines of text.
  std::uint64_t pass()
  {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(500, 0));
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    for (int i = 0; i < lines; ++i)
      ImGui::Text("Line %d of the panel", i);
    const float height = ImGui::GetWindowSize().y;
    ImGui::End();
    ImGui::Render();
    window_height = height;
    return meshview::panel_fingerprint(*ImGui::GetDrawData());
  }
  float window_height = 0;
};

// Why the viewer lays a panel out more than once before it shows it: the
// size follows the content one pass late, and a fingerprint tells when a
// pass changed nothing.
TEST_F(Panel, AGrownWindowSettlesOnePassLateAndEqualPassesHaveEqualFingerprints)
{
  pass(); // a new window is measured, not shown
  const std::uint64_t shown = pass();
  EXPECT_EQ(pass(), shown) << "nothing changed";
  const float short_height = window_height;

  lines = 6;
  const std::uint64_t grown = pass();
  const float late_height = window_height;
  const std::uint64_t settled = pass();
  EXPECT_EQ(late_height, short_height) << "the size still comes from the pass before";
  EXPECT_GT(window_height, short_height);
  EXPECT_NE(grown, shown);
  EXPECT_NE(settled, grown) << "the cut-off layout and the whole one differ";
  EXPECT_EQ(pass(), settled);
}

TEST_F(Panel, TheDisplaySizeCounts)
{
  pass();
  const std::uint64_t wide = pass();
  ImGui::GetIO().DisplaySize = ImVec2(900, 600);
  EXPECT_NE(pass(), wide);
}

} // namespace
