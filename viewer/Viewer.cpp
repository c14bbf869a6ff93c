#include "gl_renderer.h" // epoxy must come before GLFW
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Viewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>

#include "camera.h"
#include "panel_fingerprint.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

namespace meshview {

namespace {

const int kept_modifiers = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;

// GLFW reports errors through a callback; launch turns the last one into its
// single "[ERROR] " line instead of letting anything else print.
std::string last_glfw_error;

void remember_glfw_error(int, const char* description)
{
  last_glfw_error = description ? description : "unknown error";
}

void print_error_line(const std::string& text)
{
  std::cout << "[ERROR] " << text << std::endl;
}

// Whether the current context draws on the CPU (Mesa's llvmpipe, softpipe
// or swrast), as under Xvfb or on a machine without a GPU driver.
bool software_rasterizer()
{
  const GLubyte* name = glGetString(GL_RENDERER);
  const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (renderer.find(word) != std::string::npos)
      return true;
  return false;
}

} // namespace

// Forwards GLFW's C callbacks to the Viewer stored as the window's user
// pointer. None of them draws: the loop looks after every batch of events
// whether the picture changed.
struct GlfwEvents {
  static Viewer& viewer(GLFWwindow* window)
  {
    return *static_cast<Viewer*>(glfwGetWindowUserPointer(window));
  }
  static void key(GLFWwindow* window, int key, int, int action, int mods)
  {
    Viewer& v = viewer(window);
    v.last_modifiers_ = mods & kept_modifiers;
    // Auto-repeat is dropped so that callback_key_down sees each press once.
    if (action == GLFW_PRESS)
      v.key_down(key, mods);
    else if (action == GLFW_RELEASE)
      v.key_up(key, mods);
  }
  static void character(GLFWwindow* window, unsigned int codepoint)
  {
    Viewer& v = viewer(window);
    v.key_pressed(codepoint, v.last_modifiers_);
  }
  static void mouse_button(GLFWwindow* window, int button, int action, int mods)
  {
    Viewer& v = viewer(window);
    if (action == GLFW_PRESS)
      v.mouse_down(button, mods);
    else if (action == GLFW_RELEASE)
      v.mouse_up(button, mods);
  }
  static void cursor(GLFWwindow* window, double x, double y)
  {
    viewer(window).mouse_move(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  }
  static void scroll(GLFWwindow* window, double, double dy)
  {
    viewer(window).mouse_scroll(static_cast<float>(dy));
  }
  static void framebuffer_size(GLFWwindow* window, int, int) { viewer(window).update_viewport(); }
  // The window system lost what the window showed (uncovered, mapped).
  static void refresh(GLFWwindow* window) { viewer(window).request_redraw(); }
};

Viewer::Viewer()
{
  data.clear();
}

Viewer::~Viewer() = default;

void Viewer::set_title(const std::string& title)
{
  title_ = title;
  if (window_)
    glfwSetWindowTitle(window_, title_.c_str());
}

const std::string& Viewer::title() const
{
  return title_;
}

bool Viewer::launch(bool resizable, bool fullscreen)
{
  last_glfw_error.clear();
  glfwSetErrorCallback(remember_glfw_error);
  if (glfwInit() != GLFW_TRUE) {
    print_error_line("Cannot open a window: no display (GLFW: " + last_glfw_error + ")");
    glfwTerminate();
    return false;
  }

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, 4);
  // Shown only once its context is known to draw well enough (see below).
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWmonitor* monitor = nullptr;
  int width = 1280, height = 800;
  if (fullscreen) {
    monitor = glfwGetPrimaryMonitor();
    if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
      width = mode->width;
      height = mode->height;
    }
  }
  const auto create = [&]() {
    window_ = glfwCreateWindow(width, height, title_.c_str(), monitor, nullptr);
    if (!window_) {
      print_error_line("Cannot create an OpenGL 3.2 core-profile context: " + last_glfw_error);
      glfwTerminate();
      return false;
    }
    glfwMakeContextCurrent(window_);
    return true;
  };
  if (!create())
    return false;
  if (epoxy_gl_version() >= 32 && software_rasterizer()) {
    // A software rasterizer runs every fragment once per sample: four
    // samples make a frame of a long strip some eight times slower (0.28 s
    // against 35 ms at 200,000 faces under llvmpipe), so it draws without.
    glfwDestroyWindow(window_);
    glfwWindowHint(GLFW_SAMPLES, 0);
    if (!create())
      return false;
  }
  if (epoxy_gl_version() < 32) {
    print_error_line("Cannot create an OpenGL 3.2 core-profile context: the driver offers only OpenGL " +
                     std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
    close_window();
    return false;
  }
  gl_ = std::make_unique<GlResources>();
  std::string error;
  if (!create_gl_resources(*gl_, error)) {
    print_error_line("Cannot prepare OpenGL drawing: " + error);
    close_window();
    return false;
  }

  glfwShowWindow(window_);
  glfwSwapInterval(1);
  glfwSetWindowUserPointer(window_, this);
  glfwSetKeyCallback(window_, GlfwEvents::key);
  glfwSetCharCallback(window_, GlfwEvents::character);
  glfwSetMouseButtonCallback(window_, GlfwEvents::mouse_button);
  glfwSetCursorPosCallback(window_, GlfwEvents::cursor);
  glfwSetScrollCallback(window_, GlfwEvents::scroll);
  glfwSetFramebufferSizeCallback(window_, GlfwEvents::framebuffer_size);
  glfwSetWindowRefreshCallback(window_, GlfwEvents::refresh);
  {
    // The size the window opens with is no resize: callback_init sees it.
    const auto resize_callback = std::move(callback_resize);
    callback_resize = nullptr;
    update_viewport();
    callback_resize = std::move(resize_callback);
  }
  // After the viewer's own callbacks, which ImGui's then call in turn.
  if (callback_panel)
    open_panel();

  // The buffers are new, so everything must be uploaded whatever was drawn before.
  data.dirty = ViewerData::DIRTY_ALL | ViewerData::DIRTY_TEXTURE;
  core.align_camera_center(data.V);
  print_usage();
  if (callback_init)
    callback_init(*this);
  shown_any_ = false;
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    can_wake_ = true;
  }

  while (!glfwWindowShouldClose(window_)) {
    // After a frame the loop looks once more before it sleeps: a callback
    // may change what it shows in answer to the frame before.
    if (next_frame() || core.is_animating) {
      glfwPollEvents();
    } else {
      if (callback_idle)
        callback_idle(*this);
      glfwWaitEvents();
    }
  }

  close_window();
  return true;
}

void Viewer::request_redraw()
{
  redraw_requested_ = true;
  std::lock_guard<std::mutex> lock(wake_mutex_);
  if (can_wake_)
    glfwPostEmptyEvent();
}

bool Viewer::next_frame()
{
  const bool background_only = callback_pre_draw && callback_pre_draw(*this);
  const std::uint64_t panel = panel_open_ ? lay_out_panel() : 0;
  const bool scene_changed = !background_only && buffers_to_fill(data, gl_->held) != ViewerData::DIRTY_NONE;
  const bool requested = redraw_requested_.exchange(false);
  const bool same_scene = shown_any_ && !scene_changed && background_only == shown_background_only_ &&
                          same_picture(core, shown_core_);
  if (same_scene && !requested && !core.is_animating && panel == shown_panel_)
    return false;
  draw_frame(background_only, same_scene);
  glfwSwapBuffers(window_);
  ++frames_drawn_;
  shown_any_ = true;
  shown_background_only_ = background_only;
  shown_panel_ = panel;
  shown_core_ = core;
  return true;
}

void Viewer::open_panel()
{
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr; // no imgui.ini left in the user's folder
  // The loop draws only on change, so a blinking cursor would stop at
  // random in either phase; a steady one is always seen.
  io.ConfigInputTextCursorBlink = false;
  float x_scale = 1.0f, y_scale = 1.0f;
  glfwGetWindowContentScale(window_, &x_scale, &y_scale);
  // The content scale is in framebuffer pixels; ImGui draws in window units.
  const float scale = std::max(1.0f, std::max(x_scale, y_scale)) / std::max(1.0f, pixel_ratio_);
  ImFontConfig font;
  font.SizePixels = std::round(13.0f * scale);
  io.Fonts->AddFontDefault(&font);
  ImGui::StyleColorsLight();
  ImGui::GetStyle().ScaleAllSizes(scale);
  ImGui_ImplGlfw_InitForOpenGL(window_, true);
  ImGui_ImplOpenGL3_Init("#version 150");
  panel_open_ = true;
}

void Viewer::close_panel()
{
  if (!panel_open_)
    return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  panel_open_ = false;
  panel_wants_mouse = panel_wants_keyboard = false;
}

std::uint64_t Viewer::panel_pass()
{
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  // Passes follow each other within microseconds; ImGui needs time to pass.
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = std::max(io.DeltaTime, 1e-6f);
  ImGui::NewFrame();
  const float covered = callback_panel(*this);
  core.covered_right = std::max(0.0f, covered) * pixel_ratio_;
  // Read within the frame, after the panel's items: a field activated by
  // this frame's click already holds the keyboard for the next key.
  panel_wants_mouse =
      io.WantCaptureMouse || ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemActive();
  panel_wants_keyboard = io.WantCaptureKeyboard || io.WantTextInput || ImGui::IsAnyItemActive();
  ImGui::Render();
  return panel_fingerprint(*ImGui::GetDrawData());
}

// ImGui 1.86 reads the buttons once a pass, keeping a press it missed for
// the next one; a release that came with the press is seen a pass later.
bool Viewer::panel_input_pending() const
{
  const ImGuiIO& io = ImGui::GetIO();
  for (int button = 0; button < 3; ++button)
    if (io.MouseDown[button] != (glfwGetMouseButton(window_, button) == GLFW_PRESS))
      return true;
  return false;
}

namespace {

// ImGui hides a window for the one frame in which it first measures its
// content (a popup, a combo's list): the pass after it looks otherwise.
bool panel_window_appearing()
{
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
    if (window->Active && (window->HiddenFramesCannotSkipItems > 0 || window->HiddenFramesCanSkipItems > 0))
      return true;
  return false;
}

} // namespace

std::uint64_t Viewer::lay_out_panel()
{
  std::uint64_t last = panel_pass();
  // A layout like the one shown is settled already: that one was, unless a
  // window opened in it, which the next pass shows.
  if (shown_any_ && last == shown_panel_ && !panel_input_pending() && !panel_window_appearing())
    return last;
  // Two passes alike are settled only once no input waits and no window
  // is hidden while it first measures itself: a press and its release
  // handed over together open a combo's list in a pass that looks like
  // the one before it.
  for (int pass = 1; pass < max_panel_passes; ++pass) {
    const std::uint64_t next = panel_pass();
    if (next == last && !panel_input_pending() && !panel_window_appearing())
      break;
    last = next;
  }
  return last;
}

void Viewer::close_window()
{
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    can_wake_ = false;
  }
  close_panel();
  if (gl_) {
    destroy_gl_resources(*gl_);
    gl_.reset();
  }
  glfwDestroyWindow(window_);
  window_ = nullptr;
  glfwTerminate();
}

void Viewer::update_viewport()
{
  if (!window_)
    return;
  int fb_width = 0, fb_height = 0, win_width = 0, win_height = 0;
  glfwGetFramebufferSize(window_, &fb_width, &fb_height);
  glfwGetWindowSize(window_, &win_width, &win_height);
  resize(win_width, win_height, fb_width, fb_height);
}

void Viewer::resize(int window_width, int window_height, int framebuffer_width, int framebuffer_height)
{
  // A minimised window reports zero; keep the last sizes rather than divide by it.
  if (framebuffer_width <= 0 || framebuffer_height <= 0 || window_width <= 0 || window_height <= 0)
    return;
  const Eigen::Vector4f viewport(0.0f, 0.0f, static_cast<float>(framebuffer_width),
                                 static_cast<float>(framebuffer_height));
  const float ratio = static_cast<float>(framebuffer_width) / static_cast<float>(window_width);
  const bool changed = viewport != core.viewport || ratio != pixel_ratio_;
  pixel_ratio_ = ratio;
  core.viewport = viewport;
  if (window_)
    glViewport(0, 0, framebuffer_width, framebuffer_height);
  if (changed && callback_resize)
    callback_resize(*this, window_width, window_height, framebuffer_width, framebuffer_height);
}

void Viewer::draw_frame(bool background_only, bool same_scene)
{
  // A frame for the panel alone, or for a window uncovered, copies the
  // scene kept rather than drawing it again, where scenes are kept.
  if (!same_scene || !show_kept_scene(*gl_)) {
    begin_scene(*gl_, static_cast<int>(core.viewport(2)), static_cast<int>(core.viewport(3)));
    const Eigen::Vector4f& bg = core.background_color;
    glClearColor(bg(0), bg(1), bg(2), bg(3));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!background_only) {
      upload_dirty_data(*gl_, data, core);
      draw_scene(*gl_, core, pixel_ratio_);
    }
    end_scene(*gl_);
  }
  if (callback_post_draw)
    callback_post_draw(*this);
  // The panel was laid out before the frame was known to be needed; only
  // its drawing is left.
  if (panel_open_)
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Viewer::fit_view()
{
  const Eigen::Index n = data.V.rows(), l = data.lines.rows(), p = data.points.rows();
  Eigen::MatrixXd X(n + 2 * l + p, 3);
  if (n > 0)
    X.topRows(n) = data.V.leftCols(3);
  if (l > 0) {
    X.middleRows(n, l) = data.lines.leftCols(3);
    X.middleRows(n + l, l) = data.lines.middleCols(3, 3);
  }
  if (p > 0)
    X.bottomRows(p) = data.points.leftCols(3);
  core.fit_view(X);
}

bool Viewer::key_down(int glfw_key, int modifiers)
{
  if (panel_wants_keyboard)
    return false;
  if (glfw_key == GLFW_KEY_ESCAPE) {
    if (window_)
      glfwSetWindowShouldClose(window_, GLFW_TRUE);
    return true;
  }
  // Larger codes (function keys, arrows, ...) would alias letters if narrowed.
  if (glfw_key < 0 || glfw_key > 255 || !callback_key_down)
    return false;
  return callback_key_down(*this, static_cast<unsigned char>(glfw_key), modifiers & kept_modifiers);
}

bool Viewer::key_up(int glfw_key, int modifiers)
{
  if (panel_wants_keyboard || glfw_key < 0 || glfw_key > 255 || !callback_key_up)
    return false;
  return callback_key_up(*this, static_cast<unsigned char>(glfw_key), modifiers & kept_modifiers);
}

bool Viewer::key_pressed(unsigned int unicode_char, int modifiers)
{
  if (panel_wants_keyboard)
    return false;
  if (callback_key_pressed && callback_key_pressed(*this, unicode_char, modifiers & kept_modifiers))
    return true;
  if (unicode_char > 127)
    return false;
  switch (std::tolower(static_cast<int>(unicode_char))) {
  case 'l':
    core.show_lines = !core.show_lines;
    return true;
  case 't':
    core.show_faces = !core.show_faces;
    return true;
  case 'o':
    core.orthographic = !core.orthographic;
    return true;
  case 'z':
    core.snap_to_canonical_view();
    return true;
  case 'a':
    core.is_animating = !core.is_animating;
    return true;
  case 'i':
    // Only the shader's tint follows: the normals drawn stay as they are.
    core.invert_normals = !core.invert_normals;
    return true;
  case 'f':
    core.face_based = !core.face_based;
    data.dirty |= ViewerData::DIRTY_NORMAL;
    return true;
  case 'r':
    fit_view();
    return true;
  default:
    return false;
  }
}

bool Viewer::mouse_down(int button, int modifier)
{
  if (panel_wants_mouse)
    return false;
  if (callback_mouse_down && callback_mouse_down(*this, button, modifier & kept_modifiers))
    return true;
  down_x_ = mouse_x_;
  down_y_ = mouse_y_;
  down_rotation_ = core.trackball_angle;
  if (button == GLFW_MOUSE_BUTTON_LEFT)
    mouse_mode_ = MouseMode::rotation;
  else if (button == GLFW_MOUSE_BUTTON_RIGHT || button == GLFW_MOUSE_BUTTON_MIDDLE)
    mouse_mode_ = MouseMode::translation;
  else
    return false;
  return true;
}

bool Viewer::mouse_up(int button, int modifier)
{
  if (callback_mouse_up && callback_mouse_up(*this, button, modifier & kept_modifiers))
    return true;
  const bool was_dragging = mouse_mode_ != MouseMode::none;
  mouse_mode_ = MouseMode::none;
  return was_dragging;
}

bool Viewer::mouse_move(int x, int y)
{
  const int last_x = mouse_x_, last_y = mouse_y_;
  // Stored first so that a callback, or a later drag, sees where the cursor is.
  mouse_x_ = x;
  mouse_y_ = y;
  if (callback_mouse_move && callback_mouse_move(*this, x, y))
    return true;

  // Drags work in framebuffer pixels, the units of the viewport.
  const float r = pixel_ratio_;
  switch (mouse_mode_) {
  case MouseMode::rotation: {
    Eigen::Quaternionf q;
    trackball(core.viewport(2), core.viewport(3), r * down_x_, r * down_y_, r * x, r * y, q);
    core.trackball_angle = (q * down_rotation_).normalized();
    return true;
  }
  case MouseMode::translation: {
    // Moves the scene with the cursor at the depth of the origin: the screen
    // shift is turned back through the rotation and the zoom into mesh units.
    const float scale = core.camera_zoom * core.camera_base_zoom;
    const Eigen::Vector3f shift(r * (x - last_x), -r * (y - last_y), 0.0f);
    core.camera_translation += core.trackball_angle.conjugate() * (shift * core.world_per_pixel() / scale);
    return true;
  }
  case MouseMode::none:
    break;
  }
  return false;
}

bool Viewer::mouse_scroll(float delta_y)
{
  if (panel_wants_mouse)
    return false;
  if (callback_mouse_scroll && callback_mouse_scroll(*this, delta_y))
    return true;
  // Geometric steps make zooming feel the same at every scale.
  core.camera_zoom = std::clamp(core.camera_zoom * std::pow(1.1f, delta_y), 1e-4f, 1e4f);
  return true;
}

void Viewer::print_usage() const
{
  const char* lines[] = {
      "meshview controls:",
      "  left-drag    rotate (trackball)",
      "  right-drag   pan (middle-drag too)",
      "  wheel        zoom",
      "  L            toggle wireframe lines",
      "  T            toggle filled faces",
      "  O            toggle orthographic / perspective projection",
      "  Z            snap to the canonical view (looking down -z)",
      "  R            fit the view to what is shown; a flat scene is turned face on",
      "  A            toggle continuous redraw (animation)",
      "  I            invert normals (the side they point away from is tinted)",
      "  F            toggle flat shading from the face normals",
      "  Escape       close the window",
  };
  for (const char* line : lines)
    std::cout << line << std::endl;
}

} // namespace meshview
