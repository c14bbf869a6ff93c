/*
 * Feeds key, character and mouse events straight into a Viewer's handlers, with no window opened,
 * and checks what they return, which callbacks they reach and what they change in `core` and
 * `data`. Key tests share a fixture that records callbacks, while drag and wheel tests share one
 * whose camera is fitted to a known box. A callback that answers true takes the event over, and
 * one that answers false leaves it to the viewer. Mouse tests that check a distance or a direction
 * move the pointer before pressing, because a drag is measured from the last known position.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Viewer.h"

namespace {

using meshview::Viewer;
using meshview::ViewerCore;
using meshview::ViewerData;

// Records every key callback it receives and answers with `answer`.
struct KeyRecorder : testing::Test {
  Viewer viewer;
  struct Call {
    unsigned char key;
    int modifiers;
  };
  std::vector<Call> downs, ups;
  bool answer = false;

  // The lambdas read `answer` when called, so a test may change it after SetUp. They hold `this`,
  // which is valid because the viewer is a member of the same fixture.
  void SetUp() override
  {
    viewer.callback_key_down = [this](Viewer&, unsigned char key, int mods) {
      downs.push_back({key, mods});
      return answer;
    };
    viewer.callback_key_up = [this](Viewer&, unsigned char key, int mods) {
      ups.push_back({key, mods});
      return answer;
    };
  }
};

TEST_F(KeyRecorder, CodesUpTo255PassWithOnlyShiftControlAltSuper)
{
  struct Case {
    int key, mods, expected_mods;
  };
  // GLFW's Shift, Control, Alt and Super are bits 1, 2, 4 and 8, with Caps Lock and Num Lock at
  // 0x10 and 0x20. So 0x3F sets all six and must arrive as 0x0F. Codes 0 and 255 are the ends of
  // what an unsigned char holds.
  const Case cases[] = {
      {GLFW_KEY_A, GLFW_MOD_SHIFT | GLFW_MOD_CAPS_LOCK, GLFW_MOD_SHIFT},
      {GLFW_KEY_L, GLFW_MOD_CONTROL | GLFW_MOD_NUM_LOCK, GLFW_MOD_CONTROL},
      {GLFW_KEY_SPACE, GLFW_MOD_ALT | GLFW_MOD_SUPER, GLFW_MOD_ALT | GLFW_MOD_SUPER},
      {0, 0x3F, 0x0F},
      {255, 0, 0},
  };
  for (bool result : {false, true}) {
    answer = result;
    for (const Case& c : cases) {
      downs.clear();
      ups.clear();
      EXPECT_EQ(viewer.key_down(c.key, c.mods), result) << c.key;
      EXPECT_EQ(viewer.key_up(c.key, c.mods), result) << c.key;
      // ASSERT rather than EXPECT: the lines below index element 0, which must exist.
      ASSERT_EQ(downs.size(), 1u) << c.key;
      ASSERT_EQ(ups.size(), 1u) << c.key;
      EXPECT_EQ(downs[0].key, c.key);
      EXPECT_EQ(downs[0].modifiers, c.expected_mods) << c.key;
      EXPECT_EQ(ups[0].key, c.key);
      EXPECT_EQ(ups[0].modifiers, c.expected_mods) << c.key;
    }
  }
}

TEST_F(KeyRecorder, CodesAbove255AndUnknownAreNotPassedOn)
{
  // With true as the answer, a callback reached by mistake would also show in key_up's result.
  // GLFW_KEY_UNKNOWN is -1 and would narrow to 255, a code that is passed on.
  answer = true;
  // 321 would narrow to 'A', 347 to '['.
  for (int key : {GLFW_KEY_UNKNOWN, 256, GLFW_KEY_F1, GLFW_KEY_KP_1, GLFW_KEY_RIGHT, GLFW_KEY_RIGHT_SUPER,
                  GLFW_KEY_LAST}) {
    viewer.key_down(key, 0);
    EXPECT_FALSE(viewer.key_up(key, 0)) << key;
  }
  EXPECT_TRUE(downs.empty());
  EXPECT_TRUE(ups.empty());
}

TEST_F(KeyRecorder, EscapeIsHandledByTheViewer)
{
  // `answer` is still false here, so the true result can only come from the viewer itself.
  EXPECT_TRUE(viewer.key_down(GLFW_KEY_ESCAPE, 0));
  EXPECT_TRUE(downs.empty());
}

TEST(ViewerEvents, EmptySlotsAreSkipped)
{
  Viewer viewer;
  EXPECT_FALSE(viewer.key_down(GLFW_KEY_A, 0));
  EXPECT_FALSE(viewer.key_up(GLFW_KEY_A, 0));
  EXPECT_FALSE(viewer.key_pressed('q', 0));
  EXPECT_TRUE(viewer.key_pressed('t', 0));
  // 't' has switched the faces off, so the command runs without a key_pressed callback. This
  // relies on show_faces starting as true.
  EXPECT_FALSE(viewer.core.show_faces);
  EXPECT_TRUE(viewer.mouse_down(GLFW_MOUSE_BUTTON_LEFT, 0));
  EXPECT_TRUE(viewer.mouse_move(700, 400));
  EXPECT_TRUE(viewer.mouse_up(GLFW_MOUSE_BUTTON_LEFT, 0));
  EXPECT_FALSE(viewer.mouse_move(10, 10)) << "no drag after release";
  EXPECT_TRUE(viewer.mouse_scroll(1.0f));
}

struct ToggleCase {
  char letter;
  // A pointer to member lets one loop read a different switch of each fresh viewer's core.
  bool ViewerCore::*flag;
  unsigned int dirty; // bits the toggle must add
};

TEST(ViewerCommands, LettersToggleTheirSwitchInEitherCase)
{
  const ToggleCase cases[] = {
      {'l', &ViewerCore::show_lines, 0},
      {'t', &ViewerCore::show_faces, 0},
      {'o', &ViewerCore::orthographic, 0},
      {'a', &ViewerCore::is_animating, 0},
      // Inverting only swaps the shader's tint: the normals drawn stay.
      {'i', &ViewerCore::invert_normals, 0},
      {'f', &ViewerCore::face_based, ViewerData::DIRTY_NORMAL},
  };
  for (const ToggleCase& c : cases) {
    // The capital is found by offset: 'l' - 'a' + 'A' is 108 - 97 + 65 = 76, which is 'L'.
    for (char typed : {c.letter, static_cast<char>(c.letter - 'a' + 'A')}) {
      Viewer viewer;
      // Cleared first, so that the bits found afterwards are the toggle's own. The comparison
      // below is exact: a case with 0 fails if its toggle flags anything.
      viewer.data.dirty = ViewerData::DIRTY_NONE;
      const bool before = viewer.core.*c.flag;
      EXPECT_TRUE(viewer.key_pressed(static_cast<unsigned char>(typed), 0)) << typed;
      EXPECT_EQ(viewer.core.*c.flag, !before) << typed;
      EXPECT_EQ(viewer.data.dirty, c.dirty) << typed;
      viewer.key_pressed(static_cast<unsigned char>(typed), 0);
      EXPECT_EQ(viewer.core.*c.flag, before) << typed << " twice";
    }
  }
}

TEST(ViewerCommands, ZSnapsRotationToIdentity)
{
  for (char typed : {'z', 'Z'}) {
    Viewer viewer;
    // Starts from a turn of 1 radian about a skew axis, so an identity found later is the
    // command's work. AngleAxisf needs a unit axis, hence normalized().
    viewer.core.trackball_angle =
        Eigen::Quaternionf(Eigen::AngleAxisf(1.0f, Eigen::Vector3f(1, 2, 3).normalized()));
    EXPECT_TRUE(viewer.key_pressed(static_cast<unsigned char>(typed), 0));
    EXPECT_TRUE(viewer.core.trackball_angle.isApprox(Eigen::Quaternionf::Identity())) << typed;
  }
}

// One press of L arrives as a key_down and then as a character. Only the character may toggle: if
// key_down did so as well, the two would cancel out and show_lines would end as it began.
TEST(ViewerCommands, WireframeToggleIgnoresWhatKeyDownAnswered)
{
  for (bool answer : {true, false}) {
    Viewer viewer;
    viewer.callback_key_down = [answer](Viewer&, unsigned char, int) { return answer; };
    const bool before = viewer.core.show_lines;
    viewer.key_down(GLFW_KEY_L, 0);
    viewer.key_pressed('l', 0);
    EXPECT_EQ(viewer.core.show_lines, !before) << "key_down answered " << answer;
  }
}

TEST(ViewerCommands, KeyPressedCallbackComesFirstAndCanTakeOver)
{
  for (bool answer : {true, false}) {
    Viewer viewer;
    std::vector<unsigned int> seen;
    viewer.callback_key_pressed = [&](Viewer&, unsigned int c, int mods) {
      seen.push_back(c);
      EXPECT_EQ(mods, GLFW_MOD_SHIFT);
      // The viewer's command must not have run yet.
      EXPECT_TRUE(viewer.core.show_lines);
      return answer;
    };
    EXPECT_TRUE(viewer.key_pressed('L', GLFW_MOD_SHIFT | GLFW_MOD_CAPS_LOCK));
    EXPECT_EQ(seen, std::vector<unsigned int>{'L'});
    // show_lines starts as true. An answer of true keeps the viewer's command from running, so it
    // stays true; an answer of false lets 'L' switch it off. Either way the expected value equals
    // `answer`.
    EXPECT_EQ(viewer.core.show_lines, answer) << "taken over: " << answer;
  }
}

// Every setting that a command could change, for before/after comparison.
std::string core_state(const ViewerCore& c)
{
  // Compares as text at the stream's default of six significant digits, so a smaller change goes
  // unnoticed. A setting added to ViewerCore must be added here too, or the test below cannot see
  // it change.
  std::ostringstream s;
  s << c.show_lines << c.show_faces << c.depth_test << c.orthographic << c.is_animating << c.invert_normals
    << c.face_based << ' ' << c.point_size << ' ' << c.line_width << ' '
    << c.trackball_angle.coeffs().transpose() << ' ' << c.camera_zoom << ' '
    << c.camera_translation.transpose() << ' ' << c.camera_base_zoom << ' '
    << c.camera_base_translation.transpose() << ' ' << c.background_color.transpose();
  return s.str();
}

TEST(ViewerCommands, OtherCharactersChangeNothing)
{
  // The last two lie outside ASCII. 0x4E2D does not fit in a byte and must reach the comparison
  // with the command letters without matching one.
  for (unsigned int c :
       {unsigned('['), unsigned(']'), unsigned('q'), unsigned('1'), unsigned(' '), 0x00E9u, 0x4E2Du}) {
    Viewer viewer;
    // A rotation other than identity, so that a character wrongly treated as Z would show in the
    // comparison.
    viewer.core.trackball_angle = Eigen::Quaternionf(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitX()));
    viewer.data.dirty = ViewerData::DIRTY_NONE;
    const std::string before = core_state(viewer.core);
    EXPECT_FALSE(viewer.key_pressed(c, 0)) << c;
    EXPECT_EQ(core_state(viewer.core), before) << c;
    EXPECT_EQ(viewer.data.dirty, ViewerData::DIRTY_NONE) << c;
  }
}

TEST(ViewerUsage, NamesEveryCommand)
{
  Viewer viewer;
  testing::internal::CaptureStdout();
  viewer.print_usage();
  const std::string out = testing::internal::GetCapturedStdout();
  // The newline and two spaces tie each letter to the start of its own usage line; a capital L
  // inside a sentence would not match.
  for (const char* needle : {"left-drag", "right-drag", "wheel", "Escape", "\n  L ", "\n  T ", "\n  O ",
                             "\n  Z ", "\n  A ", "\n  I ", "\n  F "})
    EXPECT_NE(out.find(needle), std::string::npos) << needle;
  // The bracket keys have no command, so the usage must not offer them.
  EXPECT_EQ(out.find('['), std::string::npos);
}

TEST(ViewerTitle, DefaultAndSetBeforeAWindow)
{
  Viewer viewer;
  EXPECT_EQ(viewer.title(), "meshview");
  viewer.set_title("Pelvanor template");
  EXPECT_EQ(viewer.title(), "Pelvanor template");
}

// A viewer showing a box, fitted, with the default 1280x800 viewport.
struct FittedViewer : testing::Test {
  Viewer viewer;
  // Tests also call this between cases to start again from a fitted camera. It replaces only
  // `core`: callbacks and data set on the viewer stay.
  void SetUp() override
  {
    viewer.core = ViewerCore();
    Eigen::MatrixXd V(2, 3);
    // Two opposite corners, (-1, 0, 2) and (3, 2, 4), whose midpoint is (1, 1, 3).
    V << -1, 0, 2, 3, 2, 4;
    viewer.core.align_camera_center(V);
  }
  // Pixel position (y down) of the fitted centre (1, 1, 3).
  Eigen::Vector2f centre_on_screen() const
  {
    Eigen::Matrix4f model, view, proj;
    viewer.core.compute_matrices(model, view, proj);
    const Eigen::Vector4f clip = proj * view * model * Eigen::Vector4f(1, 1, 3, 1);
    const Eigen::Vector4f& vp = viewer.core.viewport;
    // Dividing by w gives coordinates from -1 to 1, which are scaled to the viewport. The middle
    // (0, 0) lands on pixel (640, 400) of 1280x800; y is flipped because pixel rows count
    // downwards.
    return {vp(2) * 0.5f * (clip.x() / clip.w() + 1.0f), vp(3) * 0.5f * (1.0f - clip.y() / clip.w())};
  }
};

TEST_F(FittedViewer, RightOrMiddleDragPansWithTheCursor)
{
  for (int button : {GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE}) {
    for (bool ortho : {false, true}) {
      SetUp();
      viewer.core.orthographic = ortho;
      // A turned and zoomed camera, so that panning must allow for both to keep the point under
      // the cursor.
      viewer.core.trackball_angle =
          Eigen::Quaternionf(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 1, 0).normalized()));
      viewer.core.camera_zoom = 2.0f;
      const Eigen::Vector2f start = centre_on_screen();
      viewer.mouse_move(600, 400);
      viewer.mouse_down(button, 0);
      // Two moves, to check that steps add up: (50, -20) and then (30, -10) make the (80, -30)
      // expected below.
      viewer.mouse_move(650, 380);
      viewer.mouse_move(680, 370);
      viewer.mouse_up(button, 0);
      const Eigen::Vector2f moved = centre_on_screen() - start;
      EXPECT_NEAR(moved.x(), 80.0f, 0.1f) << button << ortho;
      EXPECT_NEAR(moved.y(), -30.0f, 0.1f) << button << ortho;
    }
  }
}

TEST_F(FittedViewer, LeftDragTurnsTheFrontTowardsTheCursor)
{
  const Eigen::Vector3f front = Eigen::Vector3f::UnitZ();
  struct Case {
    int dx, dy;
    Eigen::Vector3f towards;
  };
  // Pixel y grows downwards, so a dy of -100 is an upward drag and must turn the front towards +Y.
  const Case cases[] = {{100, 0, Eigen::Vector3f::UnitX()},
                        {-100, 0, -Eigen::Vector3f::UnitX()},
                        {0, -100, Eigen::Vector3f::UnitY()},
                        {0, 100, -Eigen::Vector3f::UnitY()}};
  for (const Case& c : cases) {
    // Without this reset each case would start from the rotation the one before it left.
    SetUp();
    viewer.mouse_move(640, 400);
    viewer.mouse_down(GLFW_MOUSE_BUTTON_LEFT, 0);
    viewer.mouse_move(640 + c.dx, 400 + c.dy);
    viewer.mouse_up(GLFW_MOUSE_BUTTON_LEFT, 0);
    const Eigen::Vector3f turned = viewer.core.trackball_angle * front;
    EXPECT_GT(turned.dot(c.towards), 0.2f) << c.dx << "," << c.dy;
    // Eigen rotates a vector correctly only with a unit quaternion, so a changed length would
    // reveal one that is no longer normalized.
    EXPECT_NEAR(turned.norm(), 1.0f, 1e-5f);
  }
}

TEST_F(FittedViewer, WheelZoomsInAndOutAndCallbacksCanTakeOver)
{
  viewer.mouse_scroll(2.0f);
  const float in = viewer.core.camera_zoom;
  EXPECT_GT(in, 1.0f);
  // Undoes the two steps in and goes two further out, so the zoom must end below the 1 it started
  // from.
  viewer.mouse_scroll(-4.0f);
  EXPECT_LT(viewer.core.camera_zoom, 1.0f);

  const float zoom = viewer.core.camera_zoom;
  viewer.callback_mouse_scroll = [](Viewer&, float) { return true; };
  EXPECT_TRUE(viewer.mouse_scroll(3.0f));
  EXPECT_EQ(viewer.core.camera_zoom, zoom);
}

TEST_F(FittedViewer, MouseDownCallbackThatHandlesStopsTheDrag)
{
  std::vector<int> buttons;
  viewer.callback_mouse_down = [&](Viewer& v, int button, int mods) {
    buttons.push_back(button);
    EXPECT_EQ(mods, GLFW_MOD_ALT);
    // The callback already sees the position from the mouse_move before the press.
    EXPECT_EQ(v.mouse_x(), 640);
    return true;
  };
  viewer.mouse_move(640, 400);
  EXPECT_TRUE(viewer.mouse_down(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_ALT | GLFW_MOD_NUM_LOCK));
  // Would turn the view if the press had started a drag; the rotation must still be identity.
  viewer.mouse_move(740, 300);
  EXPECT_EQ(buttons, std::vector<int>{GLFW_MOUSE_BUTTON_LEFT});
  EXPECT_TRUE(viewer.core.trackball_angle.isApprox(Eigen::Quaternionf::Identity()));
}

TEST_F(FittedViewer, MouseMoveCallbackThatHandlesStopsTheDrag)
{
  std::vector<std::pair<int, int>> seen;
  viewer.callback_mouse_move = [&](Viewer&, int x, int y) {
    seen.emplace_back(x, y);
    return true;
  };
  viewer.mouse_down(GLFW_MOUSE_BUTTON_RIGHT, 0);
  viewer.mouse_move(700, 450);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{700, 450}}));
  // The translation is zero after fitting, and a drag that is taken over must leave it exactly so.
  EXPECT_EQ(viewer.core.camera_translation, Eigen::Vector3f::Zero());
}

} // namespace
