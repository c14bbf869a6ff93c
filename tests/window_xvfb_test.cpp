// The program's window under a virtual X server, made as main makes it: a
// driver thread presses keys and moves the pointer through XTest, as a
// user would, and reads what the window did from its callbacks. Usage:
//
//   window_xvfb_test frames          what draws a frame, the panel's frames,
//                                    the cameras of the views; checks
//   window_xvfb_test latency STEPS   key -> console line and key -> changed
//                                    frame, printed (STEPS: default, 1e4,
//                                    1e5 or 1e6)
//   window_xvfb_test memory STEPS    peak memory per step, printed
//
// Prints one line per check and "N passed, M failed"; exits 1 on a
// failure. The figures measure the machine as much as the program, so
// they are printed, never checked.
//
// The driver never waits for a time: after its events it moves the pointer
// to a marker spot, and the window's idle callback, which runs only once
// everything changed has been drawn, reports the last marker it saw. So a
// check reads the window's state when all its events caused is drawn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "Pi.h"
#include "Window.h"

// Last: X11's macros (Success, None, Status) would break Eigen's names,
// and its Window is the program's; X11 calls its own XWindow here.
#define Window XWindow
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "viewer/x_window.h"
#undef Window

namespace {

using Clock = std::chrono::steady_clock;
const int marker_row = 1; // the driver's marker spots: (100 + k % 200, marker_row)

int passes = 0, failures = 0;

// The console as the program writes it: every line with the time it was
// ended, passed on to the real standard output.
class TimedLines : public std::streambuf {
public:
  explicit TimedLines(std::streambuf* out) : out_(out) {}
  struct Line {
    Clock::time_point at;
    std::string text;
  };
  std::vector<Line> Since(size_t first)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<Line>(lines_.begin() + static_cast<long>(std::min(first, lines_.size())),
                             lines_.end());
  }
  size_t Count()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
  }

protected:
  int overflow(int c) override
  {
    if (c == EOF)
      return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (c == '\n') {
      lines_.push_back({Clock::now(), current_});
      current_.clear();
    } else {
      current_ += static_cast<char>(c);
    }
    out_->sputc(static_cast<char>(c));
    return c;
  }
  int sync() override { return out_->pubsync(); }

private:
  std::streambuf* out_;
  std::mutex mutex_;
  std::string current_;
  std::vector<Line> lines_;
};

TimedLines* console = nullptr;

void say(const std::string& line)
{
  std::cout << line << std::endl;
}

void check(const std::string& name, bool ok)
{
  (ok ? passes : failures) += 1;
  say((ok ? "ok: " : "FAILED: ") + name);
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

double ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

// The cut angle (degrees) at which the default cone needs about `steps` steps.
double DegreesForSteps(double steps)
{
  const double r1 = 3, r2 = 1.5, h = 5, cir_res = 100;
  const double theta_top = (steps - 2 * cir_res) * 2 * kPi / cir_res;
  return std::atan(h * std::log(r2 / r1) / (r2 - r1) / theta_top) * 180 / kPi;
}

// What the window's thread shares with the driver, written in the
// window's callbacks and read by the driver once an idle has reported the
// marker it waits for.
struct Shared {
  std::atomic<int> marker_seen{-1};
  std::atomic<int> marker_idle{-1};
  std::atomic<bool> ended{false};
  std::mutex mutex; // guards what follows
  int marker_wraps = 0, last_marker = -1;
  long long frames = 0; // drawn, at the last idle
  bool worker_busy = false;
  std::function<void(Window&)> job; // run on the window's thread before the next look
  // Every frame drawn: whether its panel was whole.
  std::vector<bool> whole;
  // The key being timed: when the window saw it, and the first frame after its rebuild.
  long long frames_at_key = -1;
  Clock::time_point key_seen, key_handled, frame_after_key;
  // The frame after the key: when it began (its pre-draw), when its scene
  // was drawn (post-draw), so that the time splits into its parts.
  Clock::time_point last_pre_draw, key_frame_begun, key_frame_scene;
  bool key_frame_seen = false;
  bool key_done = false, frame_done = false;
  unsigned int dirty_at_idle = 0;
};

struct Driver {
  Display* display = nullptr;
  XWindow window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int marker = 0, pointer_x = 400, pointer_y = 400;
  Shared& shared;
  meshview::Viewer& viewer;

  Driver(Shared& s, meshview::Viewer& v) : shared(s), viewer(v) {}

  bool find_window()
  {
    display = XOpenDisplay(nullptr);
    if (!display)
      return false;
    for (int attempt = 0; attempt < 12000 && !shared.ended; ++attempt) {
      window = FindShownWindow(display, "Pelvanor");
      if (window) {
        update_geometry();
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
  void warp(int wx, int wy)
  {
    XTestFakeMotionEvent(display, -1, x + wx, y + wy, CurrentTime);
    XSync(display, False);
  }
  void move(int wx, int wy)
  {
    pointer_x = wx;
    pointer_y = std::max(wy, marker_row + 1);
    warp(pointer_x, pointer_y);
  }
  // Presses and releases `symbol`, Shift held about it when `shift`.
  void key(KeySym symbol, bool shift = false)
  {
    const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (shift)
      XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
      XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
    XSync(display, False);
  }
  template <class Pred> bool wait_for(Pred pred, int seconds = 120)
  {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && !shared.ended) {
      {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (pred())
          return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    say("waited in vain");
    return false;
  }
  // Waits until the window has drawn all it had to and sleeps, the
  // worker's answers included when `facts`.
  bool settle(bool facts = true)
  {
    for (;;) {
      ++marker;
      warp(100 + marker % 200, marker_row);
      const int wanted = marker;
      bool settled = false;
      const Clock::time_point end = Clock::now() + std::chrono::seconds(300);
      while (!settled && Clock::now() < end && !shared.ended) {
        settled = shared.marker_idle >= wanted;
        if (!settled)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      warp(pointer_x, pointer_y);
      if (!settled) {
        say("the window did not settle after marker " + std::to_string(marker));
        return false;
      }
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (!facts || !shared.worker_busy)
        return true;
    }
  }
  long long frames()
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.frames;
  }
  // Runs `job` on the window's thread before its next look, and settles.
  bool run(std::function<void(Window&)> job)
  {
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.job = std::move(job);
    }
    viewer.request_redraw();
    return settle();
  }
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
    XAutoRepeatOn(display);
    XCloseDisplay(display);
    display = nullptr;
  }

  // One timed key: the times from the press to its console line and to the
  // first frame after its rebuild, in ms; both -1 when not seen.
  // Also `rebuild`, the time the key's own step took (ms).
  void timed_key(KeySym symbol, bool shift, double& to_line, double& to_frame, double& rebuild, double& scene)
  {
    const size_t lines_before = console->Count();
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.key_done = shared.frame_done = shared.key_frame_seen = false;
    }
    const Clock::time_point pressed = Clock::now();
    key(symbol, shift);
    to_line = to_frame = -1;
    wait_for([&] { return shared.frame_done; });
    for (const TimedLines::Line& line : console->Since(lines_before))
      if (line.text.rfind("r1 = ", 0) == 0 && to_line < 0)
        to_line = ms(line.at - pressed);
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.frame_done)
      to_frame = ms(shared.frame_after_key - pressed);
    rebuild = ms(shared.key_handled - shared.key_seen);
    scene = shared.key_frame_seen ? ms(shared.key_frame_scene - shared.key_frame_begun) : -1;
  }
};

std::string figures(std::vector<double> v)
{
  if (v.empty())
    return "none";
  std::sort(v.begin(), v.end());
  char text[96];
  std::snprintf(text, sizeof text, "median %.1f ms, most %.1f ms (%zu keys)", v[v.size() / 2], v.back(),
                v.size());
  return text;
}

// Projected onto the window (pixels, y down): the bounding box of `X`.
void screen_box(const meshview::ViewerCore& core, const Eigen::MatrixXd& X, Eigen::Vector2f& lo,
                Eigen::Vector2f& hi)
{
  Eigen::Matrix4f model, view, proj;
  core.compute_matrices(model, view, proj);
  lo.setConstant(1e9f);
  hi.setConstant(-1e9f);
  for (Eigen::Index i = 0; i < X.rows(); ++i) {
    const Eigen::Vector4f c = proj * view * model *
                              Eigen::Vector4f(static_cast<float>(X(i, 0)), static_cast<float>(X(i, 1)),
                                              static_cast<float>(X(i, 2)), 1);
    const Eigen::Vector2f p(core.viewport(2) * 0.5f * (c.x() / c.w() + 1),
                            core.viewport(3) * 0.5f * (1 - c.y() / c.w()));
    lo = lo.cwiseMin(p);
    hi = hi.cwiseMax(p);
  }
}

// Whether what the viewer shows lies in the part of the window the panel
// leaves free, filling a fair share of it.
bool framed_in_free_part(const Window& w)
{
  const meshview::ViewerCore& core = w.viewer.core;
  Eigen::Vector2f lo, hi;
  screen_box(core, w.viewer.data.V, lo, hi);
  const float free_width = core.viewport(2) - core.covered_right, height = core.viewport(3);
  return lo.x() > 0 && lo.y() > 0 && hi.x() < free_width && hi.y() < height &&
         std::max((hi.x() - lo.x()) / free_width, (hi.y() - lo.y()) / height) > 0.4f;
}

void drive_frames(Driver& d)
{
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    check("the first frame shows the panel whole", !d.shared.whole.empty() && d.shared.whole.front());
  }
  bool framed = false;
  d.run([&](Window& w) { framed = framed_in_free_part(w); });
  check("the wound strip is framed in the part the panel leaves free", framed);

  long long before = d.frames();
  for (int i = 0; i < 100; ++i) {
    d.move(150 + 4 * i, 200 + (i % 9) * 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  d.settle();
  const long long hover = d.frames() - before;
  say("hovering 100 moves over the scene drew " + std::to_string(hover) + " frames");
  check("hovering over the scene without a button draws no frame", hover == 0);
  unsigned int dirty = 0;
  {
    std::lock_guard<std::mutex> lock(d.shared.mutex);
    dirty = d.shared.dirty_at_idle;
  }
  check("nothing is left to upload once drawn", dirty == 0);

  // Turning the view draws, and uploads nothing: the colours stay in GL.
  before = d.frames();
  unsigned int dirty_turned = 1;
  d.run([&](Window& w) {
    w.viewer.core.trackball_angle =
        Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitY())) * w.viewer.core.trackball_angle;
    dirty_turned = w.viewer.data.dirty;
  });
  check("a turn of the view draws and marks nothing for upload",
        d.frames() - before >= 1 && dirty_turned == 0);

  // Each view keeps its camera: the wound one as turned, the flat one framed.
  meshview::Camera wound;
  d.run([&](Window& w) { wound = w.viewer.core.camera(); });
  d.move(400, 400);
  d.key(XK_q);
  d.settle();
  meshview::Camera flat;
  d.run([&](Window& w) {
    framed = framed_in_free_part(w);
    flat = w.viewer.core.camera();
  });
  check("the flat layout is framed when first shown", framed && flat != wound);
  d.run([&](Window& w) { w.viewer.core.camera_zoom *= 1.5f; });
  d.run([&](Window& w) { flat = w.viewer.core.camera(); });
  d.key(XK_q);
  d.settle();
  meshview::Camera back;
  d.run([&](Window& w) { back = w.viewer.core.camera(); });
  check("the wound strip comes back with its camera as left", back == wound);
  d.key(XK_q);
  d.settle();
  d.run([&](Window& w) { back = w.viewer.core.camera(); });
  check("the flat layout comes back with its camera as left", back == flat);

  // A resize frames the view shown again, and the other one when next shown.
  XResizeWindow(d.display, d.window, 900, 640);
  XSync(d.display, False);
  bool resized = false;
  for (int i = 0; i < 600 && !resized; ++i) {
    d.settle();
    d.run([&](Window& w) { resized = w.viewer.core.viewport(2) == 900; });
    if (!resized)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check("the window was resized", resized);
  d.run([&](Window& w) {
    framed = framed_in_free_part(w);
    back = w.viewer.core.camera();
  });
  check("after a resize the flat layout is framed again", framed && back != flat);
  d.key(XK_q);
  d.settle();
  d.run([&](Window& w) {
    framed = framed_in_free_part(w);
    back = w.viewer.core.camera();
  });
  check("and the wound strip when shown again", framed && back != wound);

  // Keys whose facts come later: every frame drawn showed the panel whole.
  for (int i = 0; i < 6; ++i) {
    d.key(XK_3, i % 2 == 1);
    d.settle(i % 3 == 2);
  }
  d.settle();
  std::lock_guard<std::mutex> lock(d.shared.mutex);
  const long long cut = std::count(d.shared.whole.begin(), d.shared.whole.end(), false);
  check("every frame drawn showed the panel whole (" + std::to_string(d.shared.whole.size()) + " frames, " +
            std::to_string(cut) + " cut)",
        cut == 0);
}

void drive_latency(Driver& d, const std::string& steps)
{
  std::vector<double> line_idle, frame_idle, line_quick, frame_quick, rebuilds, scenes;
  d.move(400, 400);
  for (int i = 0; i < 12; ++i) {
    double to_line = 0, to_frame = 0, rebuild = 0, scene = 0;
    d.timed_key(XK_1, i % 2 == 1, to_line, to_frame, rebuild, scene);
    line_idle.push_back(to_line);
    frame_idle.push_back(to_frame);
    rebuilds.push_back(rebuild);
    scenes.push_back(scene);
    d.settle();
  }
  // The next key as soon as the last one's frame is drawn, while the
  // worker still makes the facts of the design before.
  for (int i = 0; i < 12; ++i) {
    double to_line = 0, to_frame = 0, rebuild = 0, scene = 0;
    d.timed_key(XK_1, i % 2 == 1, to_line, to_frame, rebuild, scene);
    line_quick.push_back(to_line);
    frame_quick.push_back(to_frame);
  }
  d.settle();
  long long faces = 0;
  d.run([&](Window& w) { faces = w.strip->F.rows(); });
  std::vector<double> turns;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    d.run([](Window& w) {
      w.viewer.core.trackball_angle = Eigen::Quaternionf(Eigen::AngleAxisf(0.1f, Eigen::Vector3f::UnitY())) *
                                      w.viewer.core.trackball_angle;
    });
    turns.push_back(ms(Clock::now() - start));
  }
  say("latency at " + steps + " steps (" + std::to_string(faces) + " faces):");
  say("  key -> console line, the window idle: " + figures(line_idle));
  say("  key -> changed frame, the window idle: " + figures(frame_idle));
  say("  of which the key's own rebuild: " + figures(rebuilds));
  say("  and the frame's panel, upload and scene: " + figures(scenes));
  say("  key -> console line, keys in a row: " + figures(line_quick));
  say("  key -> changed frame, keys in a row: " + figures(frame_quick));
  say("  a frame that turns the view: " + figures(turns));
  check("every key printed its line and drew its frame",
        std::count(line_idle.begin(), line_idle.end(), -1.0) +
                std::count(frame_quick.begin(), frame_quick.end(), -1.0) ==
            0);
}

// Input: `built_peak`, the peak once the strip was built and handed to the
// viewer, before the window opened.
void drive_memory(Driver& d, const std::string& steps, long long built_peak)
{
  long long strip_steps = 0, start_peak = 0;
  d.run([&](Window& w) {
    strip_steps = w.strip->V.rows() / 2;
    start_peak = status_bytes("VmHWM");
  });
  say("peak before the window opened, the strip built and handed over: " +
      std::to_string(built_peak / (1 << 20)) + " MB");
  d.move(400, 400);
  for (int i = 0; i < 4; ++i) {
    d.key(XK_1, i % 2 == 1);
    d.settle();
  }
  const long long settled_peak = status_bytes("VmHWM");
  // Four more, each as soon as its strip is drawn, while the worker still
  // makes the facts of a strip before.
  for (int i = 0; i < 4; ++i) {
    double to_line = 0, to_frame = 0, rebuild = 0, scene = 0;
    d.timed_key(XK_1, i % 2 == 1, to_line, to_frame, rebuild, scene);
  }
  d.settle();
  const long long peak = status_bytes("VmHWM"), now = status_bytes("VmRSS");
  const double mb = 1.0 / (1 << 20);
  char text[512];
  const double per_step = 1.0 / static_cast<double>(std::max(1LL, strip_steps));
  std::snprintf(
      text, sizeof text,
      "memory at %s steps (%lld): peak %.0f MB after the first frame and the facts, %.0f MB after 4 "
      "keys each waiting for the facts (%.0f bytes per step), %.0f MB after 4 more in a row (%.0f "
      "bytes per step); %.0f MB resident at the end",
      steps.c_str(), strip_steps, start_peak * mb, settled_peak * mb,
      static_cast<double>(settled_peak) * per_step, peak * mb, static_cast<double>(peak) * per_step,
      now * mb);
  say(text);
  check("the strip has its steps", strip_steps > 0);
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
  const std::string steps = argc > 2 ? argv[2] : "default";
  if (mode != "frames" && mode != "latency" && mode != "memory") {
    std::cerr << "Usage: window_xvfb_test frames | latency STEPS | memory STEPS" << std::endl;
    return 2;
  }
  TimedLines timed(std::cout.rdbuf());
  XSetErrorHandler(ignore_x_error);
  console = &timed;
  std::streambuf* const original = std::cout.rdbuf(&timed);

  Shared shared;
  auto window = std::make_unique<Window>();
  Window& w = *window;
  if (steps != "default")
    w.design.strip.cut_angle = DegreesForSteps(std::stod(steps)) * kPi / 180;
  w.design.path = "/dev/null"; // the one-page cutout, never written: no key writes
  RegisterCallbacks(w, [](meshview::Viewer&) { return false; });
  meshview::Viewer& viewer = w.viewer;
  const auto key_down = viewer.callback_key_down;
  viewer.callback_key_down = [&, key_down](meshview::Viewer& v, unsigned char key, int modifier) {
    const Clock::time_point seen = Clock::now();
    const bool handled = key_down(v, key, modifier);
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.key_seen = seen;
    shared.key_handled = Clock::now();
    shared.frames_at_key = static_cast<long long>(v.frames_drawn());
    shared.key_done = true;
    return handled;
  };
  const auto pre_draw = viewer.callback_pre_draw;
  viewer.callback_pre_draw = [&, pre_draw](meshview::Viewer& v) {
    std::function<void(Window&)> job;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.last_pre_draw = Clock::now();
      if (shared.key_done && !shared.frame_done &&
          static_cast<long long>(v.frames_drawn()) > shared.frames_at_key) {
        shared.frame_after_key = Clock::now();
        shared.frame_done = true;
      }
      job = std::move(shared.job);
      shared.job = nullptr;
    }
    if (job)
      job(w);
    return pre_draw(v);
  };
  viewer.callback_post_draw = [&](meshview::Viewer& v) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.whole.push_back(w.panel.whole);
    if (shared.key_done && !shared.key_frame_seen &&
        static_cast<long long>(v.frames_drawn()) == shared.frames_at_key) {
      shared.key_frame_begun = shared.last_pre_draw;
      shared.key_frame_scene = Clock::now();
      shared.key_frame_seen = true;
    }
    return false;
  };
  const auto mouse_move = viewer.callback_mouse_move;
  viewer.callback_mouse_move = [&, mouse_move](meshview::Viewer& v, int x, int y) {
    if (y == marker_row && x >= 100 && x < 300)
      shared.marker_seen = x - 100;
    return mouse_move(v, x, y);
  };
  viewer.callback_idle = [&](meshview::Viewer& v) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.frames = static_cast<long long>(v.frames_drawn());
    shared.worker_busy = w.worker.Busy() || (FactsWanted(w) && !FactsCurrent(w));
    shared.dirty_at_idle = v.data.dirty;
    const int seen = shared.marker_seen;
    if (seen >= 0 && seen < shared.last_marker)
      ++shared.marker_wraps;
    shared.last_marker = seen;
    shared.marker_idle = seen < 0 ? -1 : shared.marker_wraps * 200 + seen;
  };

  Print(Settle(w, true));
  const long long built_peak = status_bytes("VmHWM");
  Driver driver(shared, viewer);
  std::thread thread([&] {
    if (!driver.find_window())
      check("the window opens", false);
    else if (!driver.settle())
      check("the window settles after its first frame", false);
    else if (mode == "frames")
      drive_frames(driver);
    else if (mode == "latency")
      drive_latency(driver, steps);
    else
      drive_memory(driver, steps, built_peak);
    driver.close();
  });
  StartViewer(w);
  shared.ended = true;
  thread.join();
  say(std::to_string(passes) + " passed, " + std::to_string(failures) + " failed");
  std::cout.flush();
  window.reset();
  std::cout.rdbuf(original);
  return failures == 0 ? 0 : 1;
}
