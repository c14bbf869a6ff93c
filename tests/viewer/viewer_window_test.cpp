// The viewer in a real window under a virtual X server: a driver thread
// moves the pointer, clicks and types through XTest, as a user would, and
// checks what the viewer drew. Usage: viewer_window_test events|panel|texture
// or viewer_window_test memory FACES. Prints one line per check and
// "N passed, M failed"; exits 1 on a failure.
//
// The driver never waits for a time: after its events it moves the pointer
// to a marker spot, and the viewer's idle callback, which runs only once
// everything changed has been drawn, reports the last marker it saw. So a
// check reads the viewer's state when all that its events caused is drawn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>

#include "Viewer.h"
#include "per_corner_normals.h"

// Last: X11's macros (Success, None, Status) would break Eigen's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "x_window.h"

namespace {

const char* const title = "meshview window test";
// The driver's marker spots: (100 + k % 200, marker_row) for its k-th marker.
const int marker_row = 1;

int passes = 0, failures = 0;

void check(const std::string& name, bool ok)
{
  (ok ? passes : failures) += 1;
  std::cout << (ok ? "ok: " : "FAILED: ") << name << std::endl;
}

// Input: a /proc/self/status field such as "VmHWM". Output: its value in bytes.
long long status_bytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0)
      return std::stoll(line.substr(key.size())) * 1024;
  return -1;
}

// A strip like the program's: two vertices a step round a cone, two faces
// a step, in strip order.
void cone_strip(int faces, Eigen::MatrixXd& V, Eigen::MatrixXi& F)
{
  const int steps = faces / 2;
  V.resize(2 * (steps + 1), 3);
  F.resize(2 * steps, 3);
  for (int i = 0; i <= steps; ++i) {
    const double turn = 6.283185307179586 * i / 100.0, rise = 5.0 * i / steps;
    for (int k = 0; k < 2; ++k) {
      const double r = 3.0 - 0.3 * (rise + 0.4 * k);
      V.row(2 * i + k) << r * std::sin(turn), rise + 0.4 * k, r * std::cos(turn);
    }
  }
  for (int i = 0; i < steps; ++i) {
    F.row(2 * i) << 2 * i, 2 * i + 2, 2 * i + 1;
    F.row(2 * i + 1) << 2 * i + 1, 2 * i + 2, 2 * i + 3;
  }
}

// What the viewer's thread shares with the driver. Written on the viewer's
// thread in its callbacks, read by the driver once an idle has reported the
// marker it waits for.
struct Shared {
  std::atomic<int> marker_seen{-1}; // the last marker spot the pointer reached
  std::atomic<int> marker_idle{-1}; // marker_seen at the last idle
  std::atomic<long long> frames_idle{0};
  std::atomic<bool> ended{false};
  std::mutex mutex; // guards what follows
  meshview::Camera camera;
  std::vector<int> resizes;
  std::function<void(meshview::Viewer&)> job; // run on the viewer's thread before the next frame
  // Panel: one record per layout pass, and what each drawn frame showed.
  int lines = 1, clicks = 0;
  char name[64] = "";
  float button_x = 0, button_y = 0, field_x = 0, field_y = 0;
  float pass_height = 0;
  bool box = false;
  bool left_down = false;
  int left_changes = 0; // presses and releases of the left button that a layout pass saw
  struct Shown {
    int lines;
    float height;
    bool visible;
  };
  std::vector<Shown> shown;
  long long hwm_first_frame = -1;
  int marker_wraps = 0, last_marker = -1;
};

// The driver's connection to the X server and the viewer's window.
struct Driver {
  Display* display = nullptr;
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0; // window origin on the root and size
  int marker = 0;
  int pointer_x = 0, pointer_y = 0; // where the driver last put the pointer, window coordinates
  Shared& shared;
  meshview::Viewer& viewer;

  Driver(Shared& s, meshview::Viewer& v) : shared(s), viewer(v) {}

  // Output: true once the window titled `title` is found and mapped, within a minute.
  bool find_window()
  {
    display = XOpenDisplay(nullptr);
    if (!display)
      return false;
    for (int attempt = 0; attempt < 6000 && !shared.ended; ++attempt) {
      window = FindShownWindow(display, title);
      if (window) {
        update_geometry();
        // No window manager gives it the focus, and ImGui follows the
        // pointer only in a focused window. A key held while the viewer
        // is slow must not repeat.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XAutoRepeatOff(display);
        XSync(display, False);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void update_geometry() { WindowGeometry(display, window, x, y, width, height); }

  // Moves the pointer to (wx, wy) in window coordinates.
  void move(int wx, int wy)
  {
    // The top row of pixels is the markers' alone.
    wy = std::max(wy, marker_row + 1);
    pointer_x = wx;
    pointer_y = wy;
    warp(wx, wy);
  }
  void warp(int wx, int wy)
  {
    XTestFakeMotionEvent(display, -1, x + wx, y + wy, CurrentTime);
    XSync(display, False);
  }
  void button(unsigned int b, bool down)
  {
    XTestFakeButtonEvent(display, b, down ? True : False, CurrentTime);
    XSync(display, False);
  }
  void key(KeySym symbol)
  {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }

  // Output: true once pred() holds, within a minute.
  template <class Pred> bool wait_for(Pred pred)
  {
    for (int i = 0; i < 60000 && !shared.ended; ++i) {
      {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (pred())
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::cout << "waited a minute in vain" << std::endl;
    return false;
  }

  // A left click at (wx, wy) of the panel, the pointer resting there first.
  // Apart: the release only once a layout pass saw the press; else both
  // in one batch of events, as a quick click comes.
  void click(int wx, int wy, bool apart)
  {
    move(wx, wy);
    settle();
    int changes;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      changes = shared.left_changes;
    }
    button(1, true);
    if (apart)
      wait_for([&] { return shared.left_changes >= changes + 1; });
    button(1, false);
    wait_for([&] { return shared.left_changes >= changes + 2; });
    settle();
  }

  // Moves the pointer to the next marker spot, top left, where neither the
  // scene nor the panel changes, and waits until the viewer has drawn all
  // it had to and sleeps; then puts the pointer back, for the next event.
  // Output: false after a minute without that.
  bool settle()
  {
    ++marker;
    warp(100 + marker % 200, marker_row);
    bool settled = false;
    for (int i = 0; i < 60000 && !settled && !shared.ended; ++i) {
      settled = shared.marker_idle >= marker;
      if (!settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!settled)
      std::cout << "the viewer did not settle after marker " << marker << std::endl;
    warp(pointer_x, pointer_y);
    return settled;
  }
  long long frames() const { return shared.frames_idle; }

  // Runs job on the viewer's thread before its next look at the picture, and
  // waits until that is drawn.
  bool run(std::function<void(meshview::Viewer&)> job)
  {
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.job = std::move(job);
    }
    viewer.request_redraw();
    return settle();
  }

  // Output: the window's picture as rows of 0xRRGGBB.
  std::vector<unsigned int> picture()
  {
    std::vector<unsigned int> pixels;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
      return pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) {
        const unsigned long p = XGetPixel(image, px, py);
        const auto channel = [&](unsigned long mask) {
          int shift = 0;
          while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
          }
          return static_cast<unsigned int>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        pixels[static_cast<size_t>(py) * width + px] =
            channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
      }
    XDestroyImage(image);
    return pixels;
  }

  // Ends the run as the window's close control does: Escape would only
  // leave a field of the panel that holds the keyboard.
  void close()
  {
    if (!display)
      return;
    if (window) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
      XSync(display, False);
    }
    XCloseDisplay(display);
    display = nullptr;
  }
};

// The events test: what draws a frame and what does not.
void drive_events(Driver& d)
{
  // One more when the window system reports the new window uncovered.
  const long long first = d.frames();
  check("the start draws the first frame and at most one more (" + std::to_string(first) + ")",
        first >= 1 && first <= 2);

  // Pointer motion over the scene, no button held: the panel is on the
  // right, the moves stay left of it.
  long long before = d.frames();
  for (int i = 0; i < 100; ++i) {
    d.move(200 + 3 * i, 250 + (i % 7) * 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  d.settle();
  const long long hover = d.frames() - before;
  std::cout << "hovering 100 moves over the scene drew " << hover << " frames" << std::endl;
  check("hovering over the scene draws no frame", hover == 0);

  // Over the panel a move draws only when it changes an item's highlight:
  // up and down across the button, into it and out of it four times.
  float bx, by;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    bx = d.shared.button_x;
    by = d.shared.button_y;
  }
  before = d.frames();
  for (int i = 0; i < 100; ++i) {
    const int phase = i % 25;
    d.move(static_cast<int>(bx), static_cast<int>(by) - 60 + 5 * (phase < 13 ? phase : 25 - phase));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  d.settle();
  const long long panel_hover = d.frames() - before;
  std::cout << "hovering 100 moves over the panel drew " << panel_hover << " frames" << std::endl;
  check("hovering over the panel draws when a highlight changes, at most a frame a move",
        panel_hover >= 2 && panel_hover <= 100);

  before = d.frames();
  d.move(400, 400);
  d.key(XK_l); // the viewer's own wireframe switch
  d.settle();
  check("a key that changes the view draws (" + std::to_string(d.frames() - before) + " frames)",
        d.frames() - before >= 1);
  before = d.frames();
  d.key(XK_0); // neither the program's nor the viewer's
  d.settle();
  check("a key that changes nothing draws nothing", d.frames() - before == 0);

  meshview::Camera start;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    start = d.shared.camera;
  }
  before = d.frames();
  d.move(300, 400);
  d.button(1, true);
  for (int i = 1; i <= 10; ++i) {
    d.move(300 + 15 * i, 400 - 5 * i);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  d.button(1, false);
  d.settle();
  meshview::Camera turned;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    turned = d.shared.camera;
  }
  check("a drag draws (" + std::to_string(d.frames() - before) + " frames) and turns the view",
        d.frames() - before >= 1 && !turned.trackball_angle.isApprox(start.trackball_angle));

  before = d.frames();
  d.move(300, 400);
  d.button(4, true); // the wheel
  d.button(4, false);
  d.settle();
  check("the wheel draws", d.frames() - before >= 1);

  before = d.frames();
  d.viewer.request_redraw(); // from the driver's thread
  d.settle();
  check("request_redraw from another thread draws exactly one frame", d.frames() - before == 1);

  before = d.frames();
  XResizeWindow(d.display, d.window, 900, 600);
  XSync(d.display, False);
  bool resized = false;
  for (int i = 0; i < 6000 && !resized; ++i) {
    d.settle();
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    resized = !d.shared.resizes.empty();
    if (!resized)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<int> sizes;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    sizes = d.shared.resizes;
  }
  check("a resize calls callback_resize with the window and framebuffer sizes",
        sizes == std::vector<int>{900, 600, 900, 600});
  check("and draws", d.frames() - before >= 1);
}

// The panel test: no frame shows a panel cut short, clicks and characters count once.
void drive_panel(Driver& d)
{
  const auto shown = [&] {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    return d.shared.shown;
  };
  // A panel that fits its content has one height for each count of lines,
  // the one it has when the viewer sleeps; a frame drawn with another
  // height for the same count showed the panel cut short (or overlong).
  const auto all_whole = [&](const std::vector<Shared::Shown>& frames) {
    for (const Shared::Shown& s : frames) {
      float settled = -1;
      for (const Shared::Shown& t : frames)
        if (t.lines == s.lines)
          settled = t.height;
      if (!s.visible || s.height != settled)
        return false;
    }
    return true;
  };
  std::vector<Shared::Shown> frames = shown();
  check("the first frame shows the panel whole",
        !frames.empty() && frames.front().visible && all_whole(frames));
  const float one = frames.empty() ? 0 : frames.back().height;

  float bx, by;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    bx = d.shared.button_x;
    by = d.shared.button_y;
  }
  d.click(static_cast<int>(bx), static_cast<int>(by), true);
  int clicks, lines;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    clicks = d.shared.clicks;
    lines = d.shared.lines;
  }
  check("a click on the button counts once (" + std::to_string(clicks) + ")", clicks == 1 && lines == 4);
  frames = shown();
  check("the panel grew", !frames.empty() && frames.back().height > one);

  // The lines moved the button down.
  for (int i = 0; i < 2; ++i) {
    {
      std::lock_guard<std::mutex> lock(d.shared.mutex);
      bx = d.shared.button_x;
      by = d.shared.button_y;
    }
    d.click(static_cast<int>(bx), static_cast<int>(by), false);
  }
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    clicks = d.shared.clicks;
  }
  check("two quick clicks count twice (" + std::to_string(clicks - 1) + ")", clicks == 3);
  frames = shown();
  check("every frame drawn showed the panel whole (" + std::to_string(frames.size()) + " frames)",
        all_whole(frames));

  float fx, fy;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    fx = d.shared.field_x;
    fy = d.shared.field_y;
  }
  d.click(static_cast<int>(fx), static_cast<int>(fy), true);
  d.key(XK_x);
  d.settle();
  d.key(XK_y);
  d.settle();
  std::string name;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    name = d.shared.name;
  }
  check("typed characters reach the field once each (\"" + name + "\")", name == "xy");
}

// Output: the share of pixels of the scene's middle that are red, and that are blue.
void shares(const std::vector<unsigned int>& pixels, int width, int height, double& red, double& blue)
{
  long long r = 0, b = 0, all = 0;
  for (int y = height / 4; y < 3 * height / 4; ++y)
    for (int x = width / 4; x < 3 * width / 4; ++x, ++all) {
      const unsigned int p = pixels[static_cast<size_t>(y) * width + x];
      const int pr = p >> 16 & 255, pg = p >> 8 & 255, pb = p & 255;
      r += pr > 100 && pr > 2 * pg && pr > 2 * pb;
      b += pb > 100 && pb > 2 * pr && pb > 2 * pg;
    }
  red = all ? static_cast<double>(r) / all : 0;
  blue = all ? static_cast<double>(b) / all : 0;
}

// Input: width x height, whether texel (x, y) is red (else blue). Output: the picture.
template <class IsRed> std::vector<std::uint8_t> two_colours(int width, int height, IsRed is_red)
{
  std::vector<std::uint8_t> rgba(4 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* t = &rgba[4 * (static_cast<size_t>(y) * width + x)];
      const bool red = is_red(x, y);
      t[0] = red ? 230 : 20;
      t[1] = 20;
      t[2] = red ? 20 : 230;
      t[3] = 255;
    }
  return rgba;
}

// The texture test: a checkerboard on a square facing the viewer.
void drive_texture(Driver& d)
{
  double red, blue;
  shares(d.picture(), d.width, d.height, red, blue);
  check("without show_texture the picture is not shown", red < 0.01 && blue < 0.01);

  d.run([](meshview::Viewer& v) { v.core.show_texture = true; });
  shares(d.picture(), d.width, d.height, red, blue);
  std::cout << "checkerboard: " << 100 * red << "% red, " << 100 * blue << "% blue" << std::endl;
  check("a checkerboard texture shows both colours", red > 0.1 && blue > 0.1);

  // Wider than GL takes (16384 in Mesa's software drivers, asked at upload):
  // shrunk on the CPU, both halves still show.
  d.run([](meshview::Viewer& v) {
    const int wide = 40000;
    v.data.set_texture(wide, 2, two_colours(wide, 2, [&](int x, int) { return x < wide / 2; }));
  });
  shares(d.picture(), d.width, d.height, red, blue);
  std::cout << "wide picture: " << 100 * red << "% red, " << 100 * blue << "% blue" << std::endl;
  check("a picture wider than GL takes is shrunk and shown", red > 0.1 && blue > 0.1);

  // Per-corner coordinates: every corner of the square at u = 0.75, the blue half.
  d.run([](meshview::Viewer& v) {
    Eigen::MatrixXd UV(6, 2);
    UV.col(0).setConstant(0.75);
    UV.col(1).setConstant(0.5);
    v.data.set_uv(UV);
  });
  shares(d.picture(), d.width, d.height, red, blue);
  check("per-corner coordinates are used", red < 0.01 && blue > 0.2);
}

// Output: VmHWM restarted from the resident size now (Linux's clear_refs).
void restart_peak()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Opens the viewer for `mode`, drives it and closes it. For "memory", on a
// strip of `faces` faces; output: the peak resident size at the first
// idle, counted from the moment the mesh was handed over. Returns whether
// the viewer ran.
bool run_window(const std::string& mode, int faces, long long& peak_at_first_frame)
{
  meshview::Viewer viewer;
  Shared shared;
  viewer.set_title(title);
  viewer.core.background_color << 1, 1, 1, 1;

  if (mode == "memory") {
    {
      Eigen::MatrixXd V, N;
      Eigen::MatrixXi F;
      cone_strip(faces, V, F);
      meshview::per_corner_normals(V, F, 20, N);
      // Handed over as the program does; the caller's copies are its own
      // and go here, so that the peak from now on is the viewer's.
      viewer.data.set_mesh(V, F);
      viewer.data.set_normals(N);
    }
    // The program starts without the wireframe.
    viewer.core.show_lines = false;
    restart_peak();
  } else if (mode == "texture") {
    viewer.data.set_mesh((Eigen::MatrixXd(4, 3) << -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0).finished(),
                         (Eigen::MatrixXi(2, 3) << 0, 1, 2, 0, 2, 3).finished());
    viewer.data.set_colors(Eigen::RowVector3d(1, 1, 1));
    viewer.data.set_uv((Eigen::MatrixXd(4, 2) << 0, 0, 1, 0, 1, 1, 0, 1).finished());
    // Squares of 16 texels: filtering blends colours only at their edges.
    viewer.data.set_texture(64, 64,
                            two_colours(64, 64, [](int x, int y) { return (x / 16 + y / 16) % 2 == 0; }));
    viewer.core.show_lines = false;
  } else {
    Eigen::MatrixXd V;
    Eigen::MatrixXi F;
    cone_strip(2000, V, F);
    viewer.data.set_mesh(V, F);
  }
  viewer.callback_mouse_move = [&](meshview::Viewer&, int x, int y) {
    if (y == marker_row && x >= 100 && x < 300)
      shared.marker_seen = x - 100;
    return false;
  };
  viewer.callback_idle = [&](meshview::Viewer& v) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.hwm_first_frame < 0)
      shared.hwm_first_frame = status_bytes("VmHWM");

    shared.camera = v.core.camera();
    shared.frames_idle = static_cast<long long>(v.frames_drawn());
    // Marker spots wrap round after 200; the driver waits for its own count.
    const int seen = shared.marker_seen;
    if (seen >= 0 && seen < shared.last_marker)
      ++shared.marker_wraps;
    shared.last_marker = seen;
    shared.marker_idle = seen < 0 ? -1 : shared.marker_wraps * 200 + seen;
  };
  viewer.callback_resize = [&](meshview::Viewer&, int ww, int wh, int fw, int fh) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.resizes = {ww, wh, fw, fh};
  };
  viewer.callback_pre_draw = [&](meshview::Viewer& v) {
    std::function<void(meshview::Viewer&)> job;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      job = std::move(shared.job);
      shared.job = nullptr;
    }
    if (job)
      job(v);
    // As the program did before every frame: the colours flagged although
    // they stay the same, which must neither upload nor draw anything.
    v.data.dirty |= meshview::ViewerData::DIRTY_AMBIENT | meshview::ViewerData::DIRTY_DIFFUSE |
                    meshview::ViewerData::DIRTY_SPECULAR;
    return false;
  };
  if (mode == "events" || mode == "panel") {
    viewer.callback_panel = [&](meshview::Viewer&) {
      std::lock_guard<std::mutex> lock(shared.mutex);
      const ImGuiViewport* screen = ImGui::GetMainViewport();
      const float width = 300;
      ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - width, screen->WorkPos.y));
      ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, screen->WorkSize.y));
      ImGui::Begin("Test panel", nullptr,
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings);
      for (int i = 0; i < shared.lines; ++i)
        ImGui::Text("Line %d", i + 1);
      // ImGui 1.86 reads the pointer's place and the buttons once a pass:
      // the driver waits for a pass to have seen each press and release.
      const bool down = ImGui::GetIO().MouseDown[0];
      if (down != shared.left_down)
        ++shared.left_changes;
      shared.left_down = down;
      if (ImGui::Button("Grow")) {
        ++shared.clicks;
        shared.lines += 3;
      }
      const ImVec2 b = ImGui::GetItemRectMin(), e = ImGui::GetItemRectMax();
      shared.button_x = 0.5f * (b.x + e.x);
      shared.button_y = 0.5f * (b.y + e.y);
      ImGui::InputText("Name", shared.name, sizeof shared.name);
      const ImVec2 fb = ImGui::GetItemRectMin(), fe = ImGui::GetItemRectMax();
      shared.field_x = 0.5f * (fb.x + fe.x);
      shared.field_y = 0.5f * (fb.y + fe.y);
      ImGui::Checkbox("A box to hover", &shared.box);
      shared.pass_height = ImGui::GetWindowSize().y;
      ImGui::End();
      return width;
    };
    viewer.callback_post_draw = [&](meshview::Viewer&) {
      // Only drawn frames come here; the draw data is the last pass's.
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.shown.push_back({shared.lines, shared.pass_height, ImGui::GetDrawData()->TotalVtxCount > 0});
      return false;
    };
  }

  Driver driver(shared, viewer);
  std::thread thread([&] {
    if (!driver.find_window()) {
      check("the window opens", false);
    } else if (!driver.settle()) {
      check("the viewer settles after its first frame", false);
    } else if (mode == "events") {
      drive_events(driver);
    } else if (mode == "panel") {
      drive_panel(driver);
    } else if (mode == "texture") {
      drive_texture(driver);
    } else {
      check("the first frame is drawn (" + std::to_string(faces) + " faces)", driver.frames() >= 1);
      // A frame that only turns the view: what every drag costs. Printed,
      // not checked: it measures the machine as much as the viewer.
      std::vector<double> ms;
      for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        driver.run([](meshview::Viewer& v) {
          v.core.trackball_angle =
              Eigen::Quaternionf(Eigen::AngleAxisf(0.1f, Eigen::Vector3f::UnitY())) * v.core.trackball_angle;
        });
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      std::cout << "a frame of " << faces << " faces that turns the view: " << ms[2] << " ms (median of 5)"
                << std::endl;
    }
    driver.close();
  });
  const bool launched = viewer.launch();
  shared.ended = true;
  thread.join();
  std::lock_guard<std::mutex> lock(shared.mutex);
  peak_at_first_frame = shared.hwm_first_frame;
  return launched;
}

// Windows come and go while the driver looks through them (the viewer
// makes one and replaces it when it finds a software rasterizer): a
// window gone between listing and asking is no error, where Xlib's own
// handler would end the run. Set before any thread, so that GLFW, which
// sets its own handler about some calls, puts this one back.
int ignore_x_error(Display*, XErrorEvent*)
{
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "events" && mode != "panel" && mode != "texture" && mode != "memory") {
    std::cerr << "Usage: viewer_window_test events|panel|texture|memory FACES" << std::endl;
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  long long peak = 0;
  if (mode != "memory") {
    check("the viewer ran and closed", run_window(mode, 0, peak));
  } else {
    // The window, the GL driver and the panel cost the same for any mesh:
    // a mesh of two faces first measures that, then the large one.
    const int faces = argc > 2 ? std::atoi(argv[2]) : 200000;
    long long fixed = 0;
    check("the viewer ran and closed on two faces", run_window(mode, 2, fixed));
    check("the viewer ran and closed on " + std::to_string(faces) + " faces", run_window(mode, faces, peak));
    const double mb = 1.0 / (1 << 20);
    std::cout << "peak RSS after the first frame: " << fixed * mb << " MB with 2 faces, " << peak * mb
              << " MB with " << faces << " faces: " << static_cast<double>(peak - fixed) / faces
              << " bytes per face" << std::endl;
  }
  std::cout << passes << " passed, " << failures << " failed" << std::endl;
  return failures == 0 ? 0 : 1;
}
