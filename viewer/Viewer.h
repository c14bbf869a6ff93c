#pragma once
#include <functional>
#include <memory>
#include <string>

#include <Eigen/Core>

#include "ViewerCore.h"
#include "ViewerData.h"

struct GLFWwindow;

namespace meshview {

struct GlResources;

// A window showing one mesh with overlay points. Everything but launch()
// works without a window or GL context, so events can be fed in by hand.
class Viewer {
public:
  ViewerData data;
  ViewerCore core;

  // Callback slots. An empty slot is not called. Returning true means handled.
  std::function<bool(Viewer&)> callback_init;
  std::function<bool(Viewer&)> callback_pre_draw; // true => only the background is drawn this frame
  std::function<bool(Viewer&)> callback_post_draw;
  std::function<bool(Viewer&, int button, int modifier)>
      callback_mouse_down; // true => the viewer skips its own handling
  std::function<bool(Viewer&, int button, int modifier)> callback_mouse_up;
  std::function<bool(Viewer&, int x, int y)> callback_mouse_move; // window coordinates, origin top left
  std::function<bool(Viewer&, float delta_y)> callback_mouse_scroll;
  std::function<bool(Viewer&, unsigned char key, int modifiers)> callback_key_down; // GLFW key code 0..255
  std::function<bool(Viewer&, unsigned char key, int modifiers)> callback_key_up;
  std::function<bool(Viewer&, unsigned int unicode_char, int modifiers)>
      callback_key_pressed; // typed character
  // Draws a panel with Dear ImGui, every frame over the scene, between the
  // viewer's ImGui NewFrame and Render; set it before launch, which only
  // then sets up ImGui (fonts scaled to the monitor's content scale).
  // Returns how many window units along the right edge the panel covers,
  // which fit_view leaves free.
  std::function<float(Viewer&)> callback_panel;

  // Whether the panel takes the input, as the last frame's ImGui saw it:
  // the mouse over it or one of its items held, a field holding the
  // keyboard. While set, mouse presses and the wheel, or keys and typed
  // characters, are left to the panel and reach neither the callbacks nor
  // the viewer's commands. Plain flags, so events can be tested without ImGui.
  bool panel_wants_mouse = false;
  bool panel_wants_keyboard = false;

  Viewer();
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Opens a window, fits the camera to data.V, prints the usage, calls
  // callback_init, then draws and waits for events until the window is closed
  // (close control or Escape); redraws continuously only while
  // core.is_animating. Returns true after such a close. Without a display or
  // an OpenGL 3.2 core context it prints one line beginning "[ERROR] " to
  // std::cout and returns false.
  bool launch(bool resizable = true, bool fullscreen = false);

  // Stores the title; applied to the window now if one is open, else when one opens.
  void set_title(const std::string& title);
  const std::string& title() const;

  // Frames what is shown, the mesh, the overlay lines and points, with
  // ViewerCore::fit_view: a flat scene is turned face on. The typed 'R'.
  void fit_view();

  // Event entry points. Modifiers are GLFW's bits, of which only
  // Shift 1, Control 2, Alt 4 and Super 8 are kept.
  bool key_down(int glfw_key, int modifiers); // callback_key_down for 0 <= key <= 255; Escape closes
  bool key_up(int glfw_key, int modifiers);
  bool key_pressed(unsigned int unicode_char,
                   int modifiers);           // callback first, then the viewer's letter commands
  bool mouse_down(int button, int modifier); // GLFW buttons: 0 left rotates, 1 right and 2 middle pan
  bool mouse_up(int button, int modifier);
  bool mouse_move(int x, int y);
  bool mouse_scroll(float delta_y);

  // Last cursor position seen by mouse_move, window coordinates.
  int mouse_x() const { return mouse_x_; }
  int mouse_y() const { return mouse_y_; }

  // The viewer's own commands, one flushed line each, to std::cout.
  void print_usage() const;

private:
  enum class MouseMode { none, rotation, translation };

  void draw_frame();
  void draw_panel();
  void open_panel();
  void close_panel();
  void update_viewport();
  // Releases the GL objects, the window and GLFW, on every way out of launch.
  void close_window();

  std::string title_ = "meshview";
  GLFWwindow* window_ = nullptr;
  std::unique_ptr<GlResources> gl_;
  float pixel_ratio_ = 1.0f; // framebuffer pixels per window unit
  bool panel_open_ = false;
  // ImGui settles over a few frames after an event (a click activates a
  // field in one frame, the capture flags follow in the next), so the loop
  // draws this many more before it sleeps.
  int frames_to_settle_ = 0;

  MouseMode mouse_mode_ = MouseMode::none;
  int mouse_x_ = 0, mouse_y_ = 0;
  int down_x_ = 0, down_y_ = 0;
  Eigen::Quaternionf down_rotation_ = Eigen::Quaternionf::Identity();

  // Typed characters arrive without modifiers; these come from the last key event.
  int last_modifiers_ = 0;

  friend struct GlfwEvents;
};

} // namespace meshview
