#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <Eigen/Core>

#include "ViewerCore.h"
#include "ViewerData.h"

struct GLFWwindow;

namespace meshview {

struct GlResources;

// A window showing one mesh with overlay points. Everything but launch()
// works without a window or GL context, so events can be fed in by hand.
//
// The loop draws a frame only when the picture changes: the data's dirty
// bits name a buffer to fill (ViewerData, buffers_to_fill), a view setting
// or the camera differs from the last frame's (same_picture), the panel
// lays out differently, the window was resized or uncovered, or
// request_redraw asked for one. After every event it runs callback_pre_draw
// and lays the panel out to find that out, without drawing; after every
// frame it looks once more, since a callback may react to what the last
// frame showed. So a pointer moving over the scene without a button draws
// nothing, and over the panel only when an item's highlight changes. Where
// the window's framebuffer has one sample a pixel (a software rasterizer,
// which is then asked for no more), the scene drawn is kept, and a frame
// in which only the panel changed, or the window was uncovered, copies it
// back rather than drawing it again.
class Viewer {
public:
  ViewerData data;
  ViewerCore core;

  // Callback slots. An empty slot is not called. Returning true means handled.
  std::function<bool(Viewer&)> callback_init;
  // Before every look at whether to draw, so also when nothing is drawn:
  // true => only the background is drawn. Data it changes is drawn at once.
  std::function<bool(Viewer&)> callback_pre_draw;
  // In every frame drawn, after the scene, before the panel. What it draws
  // is the viewer's to know: call request_redraw when that changes.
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
  // Draws a panel with Dear ImGui, over the scene, between the viewer's
  // ImGui NewFrame and Render; set it before launch, which only then sets up
  // ImGui (fonts scaled to the monitor's content scale). Returns how many
  // window units along the right edge the panel covers, which fit_view
  // leaves free. Dear ImGui sizes a window that fits its content from the
  // content of the frame before, so the viewer lays the panel out again,
  // without showing it, until two layouts in a row are alike (at most
  // max_panel_passes): no frame shows a panel cut short. A click or a typed
  // character counts in the first of those passes only, since ImGui takes
  // a click from the change of the button's state and empties its queue of
  // characters at the end of each pass.
  std::function<float(Viewer&)> callback_panel;
  static constexpr int max_panel_passes = 6;

  // Called when the framebuffer changes size (resize), with core.viewport
  // already set: the window's size in window units and
  // the framebuffer's in pixels. Not called for the size the window opens
  // with, which callback_init finds in core.viewport. A program refits the
  // cameras of its views here.
  std::function<void(Viewer&, int window_width, int window_height, int framebuffer_width,
                     int framebuffer_height)>
      callback_resize;
  // Called whenever everything that changed has been drawn and the loop is
  // about to sleep until the next event.
  std::function<void(Viewer&)> callback_idle;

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

  // Input: a new size of the window (window units) and of its
  // framebuffer (pixels). Output: core.viewport and the pixel ratio that
  // drags use set from it, and callback_resize called when either changed.
  // Sizes of 0 (a minimised window) are ignored. GLFW's size events end here.
  void resize(int window_width, int window_height, int framebuffer_width, int framebuffer_height);

  // Last cursor position seen by mouse_move, window coordinates.
  int mouse_x() const { return mouse_x_; }
  int mouse_y() const { return mouse_y_; }

  // Frames drawn and shown since the viewer was made.
  std::uint64_t frames_drawn() const { return frames_drawn_; }

  // Asks for one frame although nothing the viewer looks at changed, and
  // wakes the loop. Safe to call from any thread.
  void request_redraw();

  // The viewer's own commands, one flushed line each, to std::cout.
  void print_usage() const;

private:
  enum class MouseMode { none, rotation, translation };

  // Runs callback_pre_draw and lays the panel out, then draws and shows a
  // frame if the picture changed. Returns whether it drew one.
  bool next_frame();
  // Draws a frame: the scene, or where `same_scene` the one kept, then
  // what callback_post_draw adds and the panel.
  void draw_frame(bool background_only, bool same_scene);
  // Runs ImGui passes until two lay the panel out alike; returns the last
  // one's fingerprint (panel_fingerprint). The last pass is left rendered.
  std::uint64_t lay_out_panel();
  std::uint64_t panel_pass();
  bool panel_input_pending() const;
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

  // What the last frame shown was drawn from, to tell whether the next
  // one would differ.
  bool shown_any_ = false;
  bool shown_background_only_ = false;
  std::uint64_t shown_panel_ = 0;
  ViewerCore shown_core_;
  std::uint64_t frames_drawn_ = 0;
  std::atomic<bool> redraw_requested_{false};
  // Held while GLFW may be woken from another thread: set up, not yet ended.
  std::mutex wake_mutex_;
  bool can_wake_ = false;

  MouseMode mouse_mode_ = MouseMode::none;
  int mouse_x_ = 0, mouse_y_ = 0;
  int down_x_ = 0, down_y_ = 0;
  Eigen::Quaternionf down_rotation_ = Eigen::Quaternionf::Identity();

  // Typed characters arrive without modifiers; these come from the last key event.
  int last_modifiers_ = 0;

  friend struct GlfwEvents;
};

} // namespace meshview
