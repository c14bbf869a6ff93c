#include "Window.h"

#include <sstream>

#include "Panel.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "per_corner_normals.h"

namespace {

constexpr int kControl = 2;
// The viewer's wireframe as the window opens: off, the strip without edges.
constexpr bool kInitShowWireframe = false;

// Builds the strip of the window's design with its normals, and hands it
// to the viewer.
ConsoleLines Rebuild(Window& window)
{
  if (!window.strip || window.strip.use_count() > 1)
    window.strip = std::make_shared<Strip>();
  Strip& strip = *window.strip;
  MakeStrip(window.design, strip);
  meshview::per_corner_normals(strip.V, strip.F, kCreaseAngle, strip.N);
  ConsoleLines lines;
  if (strip.problem)
    lines.push_back("[ERROR] " + ProblemWords(strip.problem));
  MeshUpdate(window);
  return lines;
}

} // namespace

std::string WindowTitle(const Design& design, const Strip& strip)
{
  const StripShape& s = design.strip;
  std::ostringstream title;
  title << "Pelvanor - circumferences " << 2 * kPi * s.r1 << " cm and " << 2 * kPi * s.r2 << " cm, height "
        << s.h << " cm, cut angle " << 180 * s.cut_angle / kPi << " deg, resolution " << s.cir_res
        << (s.equidistant ? ", equidistant" : "") << (strip.F.rows() == 0 ? " (no strip)" : "");
  return title.str();
}

void MeshUpdate(Window& window)
{
  const Strip& strip = *window.strip;
  meshview::ViewerData& data = window.viewer.data;
  data.clear();
  data.set_mesh(window.view.showembedding ? strip.Vuv : strip.V, strip.F);
  data.set_normals(strip.N);
  if (window.view.showpoints)
    data.set_points(strip.P, Eigen::RowVector3d(0.3, 0.3, 0.3));
  window.viewer.set_title(WindowTitle(window.built, strip));
  window.shown = window.view;
}

ConsoleLines Settle(Window& window, bool force)
{
  ConsoleLines lines;
  const bool rebuild = force || !window.strip || !SameShape(window.design.strip, window.built.strip);
  window.built = window.design;
  if (rebuild)
    lines = Rebuild(window);
  else if (!SameView(window.view, window.shown))
    MeshUpdate(window);
  return lines;
}

bool key_down(Window& window, unsigned char key, int modifier)
{
  Design& design = window.design;
  ConsoleLines lines;
  switch (key) {
  case '1':
  case '2':
    lines = StepRadius(design, key - '0', modifier);
    break;
  case '3':
    lines = StepHeight(design, modifier);
    break;
  case '=':
  case '-':
    lines = StepCutAngle(design, key == '=');
    break;
  case ']':
  case '[':
    lines = StepResolution(design, key == ']');
    break;
  case 'P':
  case 'p':
    lines = TogglePoints(window.view);
    break;
  case 'Q':
  case 'q':
    lines = ToggleFlatView(window.view);
    break;
  case '`':
    lines = KeyList();
    break;
  default:
    return false;
  }
  Print(lines);
  // Every key rebuilds, as it always has: the strip shown is the design's.
  Print(Settle(window, true));
  return true;
}

bool window_key_down(Window& window, unsigned char key, int modifier)
{
  if (key == 'S' && (modifier & kControl)) {
    SaveNow(window);
    return true;
  }
  return key_down(window, key, modifier);
}

void SaveNow(Window& window)
{
  Print(Settle(window));
  Print(SaveTemplate(window.built, *window.strip, window.panel.save_message));
}

bool pre_draw(Window&)
{
  return false;
}

bool mouse_down(Window&, int, int)
{
  return false;
}
bool mouse_up(Window&, int, int)
{
  return false;
}
bool mouse_move(Window&, int, int)
{
  return false;
}

void EndFrame(Window& window)
{
  Print(Settle(window));
  RefreshShownFacts(window);
}

void RegisterCallbacks(Window& window, std::function<bool(meshview::Viewer&)> init)
{
  meshview::Viewer& viewer = window.viewer;
  viewer.callback_mouse_down = [&window](meshview::Viewer&, int button, int modifier) {
    return mouse_down(window, button, modifier);
  };
  viewer.callback_mouse_up = [&window](meshview::Viewer&, int button, int modifier) {
    return mouse_up(window, button, modifier);
  };
  viewer.callback_mouse_move = [&window](meshview::Viewer&, int x, int y) {
    return mouse_move(window, x, y);
  };
  viewer.callback_key_down = [&window](meshview::Viewer&, unsigned char key, int modifier) {
    return window_key_down(window, key, modifier);
  };
  viewer.callback_pre_draw = [&window](meshview::Viewer&) { return pre_draw(window); };
  viewer.callback_init = std::move(init);
  viewer.callback_panel = [&window](meshview::Viewer&) {
    const float covered = DrawPanel(window);
    EndFrame(window);
    return covered;
  };
}

void StartViewer(Window& window)
{
  meshview::Viewer& viewer = window.viewer;
  viewer.core.background_color.head<3>().setConstant(1.0f);
  viewer.core.show_lines = kInitShowWireframe;
  viewer.core.depth_test = false;
  viewer.launch(true, false);
}
