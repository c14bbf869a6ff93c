#include "Interaction.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Console.h"
#include "Pelvanor.h"
#include "State.h"
#include "Strip.h"
#include "per_corner_normals.h"

namespace {

constexpr double kPi = 3.141592653589793;

// One step of the cut angle, kept inside (0, pi/2): a press that would
// reach a bound leaves the angle one step inside. An angle that is not a
// number lies beyond the bound the press goes to.
void StepCutAngle(double d)
{
  if (std::isnan(cut_angle)) {
    cut_angle = d > 0 ? kPi / 2 - cut_angle_step : cut_angle_step;
    return;
  }
  double a = cut_angle + d;
  // Sums of steps drift by an ulp a press; back on the steps' grid, a walk
  // down from 45 deg meets 0 itself rather than an angle of 1e-17, which
  // no strip can take.
  const double steps = std::round(a / cut_angle_step);
  if (std::abs(a / cut_angle_step - steps) < 1e-9)
    a = steps * cut_angle_step;
  if (a >= kPi / 2)
    cut_angle = kPi / 2 - cut_angle_step;
  else if (a <= 0)
    cut_angle = cut_angle_step;
  else
    cut_angle = a;
}

// `value` moved by `step` cm, on the nearest multiple of 1e-9 cm: sums of
// tenths drift by an ulp a press, so that 30 steps down from 3 would miss 0
// and 50 from 5 would build a strip of height 1e-15. Decimal figures of
// ordinary use land on the very doubles they name.
double Stepped(double value, double step)
{
  const double moved = value + step;
  const double rounded = std::round(moved * 1e9) / 1e9;
  return std::isfinite(rounded) ? rounded : moved;
}

void PrintKeyList()
{
  PrintLine("Keys:");
  PrintLine("   1/!  - increase/decrease radius 1");
  PrintLine("   2/@  - increase/decrease radius 2");
  PrintLine("   3/#  - increase/decrease height");
  PrintLine("   =/-  - increase/decrease cut angle");
  PrintLine("   [/]  - increase/decrease resolution");
  PrintLine("   p  - show points");
  PrintLine("   q  - show embedding");
}

} // namespace

std::string WindowTitle()
{
  std::ostringstream title;
  title << "Pelvanor - circumferences " << 2 * kPi * r1 << " cm and " << 2 * kPi * r2 << " cm, height " << h
        << " cm, cut angle " << 180 * cut_angle / kPi << " deg, resolution " << cir_res
        << (equidistant ? ", equidistant" : "") << (F.rows() == 0 ? " (no strip)" : "");
  return title.str();
}

void MeshUpdate()
{
  meshview::per_corner_normals(V, F, crease_angle, N);
  viewer.data.clear();
  viewer.data.set_mesh(showembedding ? Vuv : V, F);
  viewer.data.set_normals(N);
  if (showpoints)
    viewer.data.set_points(P, Eigen::RowVector3d(0.3, 0.3, 0.3));
  viewer.set_title(WindowTitle());
}

void PrintKeyLine(unsigned char key)
{
  switch (key) {
  case '1':
    PrintLine("r1 = ", r1);
    break;
  case '2':
    PrintLine("r2 = ", r2);
    break;
  case '3':
    PrintLine("h = ", h);
    break;
  case '=':
  case '-':
    PrintLine("Angle = ", cut_angle / kPi, " pi = ", 180 * cut_angle / kPi, " deg");
    break;
  case ']':
  case '[':
    PrintLine("Resolution: ", cir_res);
    break;
  default:
    break;
  }
}

bool key_down(meshview::Viewer&, unsigned char key, int modifier)
{
  const double step = modifier == 0 ? 0.1 : -0.1;
  switch (key) {
  case '1':
    r1 = Stepped(r1, step);
    PrintKeyLine(key);
    break;
  case '2':
    r2 = Stepped(r2, step);
    PrintKeyLine(key);
    break;
  case '3':
    h = Stepped(h, step);
    PrintKeyLine(key);
    break;
  case '=':
  case '-':
    StepCutAngle(key == '=' ? cut_angle_step : -cut_angle_step);
    PrintKeyLine(key);
    break;
  case ']':
    // More samples per turn than steps in a strip can never build, and the
    // builder takes the resolution as an int.
    cir_res = std::min(cir_res + 10, static_cast<double>(kStripStepBudget));
    PrintKeyLine(key);
    break;
  case '[':
    cir_res -= 10;
    if (cir_res < 10)
      cir_res = 10;
    PrintKeyLine(key);
    break;
  case 'P':
  case 'p':
    showpoints = !showpoints;
    break;
  case 'Q':
  case 'q':
    showembedding = !showembedding;
    break;
  case '`':
    PrintKeyList();
    break;
  default:
    return false;
  }
  std::vector<int> outline; // only the start-up strip is drawn to the cutout
  BuildStrip(outline);
  MeshUpdate();
  return true;
}

bool pre_draw(meshview::Viewer&)
{
  viewer.data.dirty |= meshview::ViewerData::DIRTY_AMBIENT | meshview::ViewerData::DIRTY_DIFFUSE |
                       meshview::ViewerData::DIRTY_SPECULAR;
  return false;
}

bool mouse_down(meshview::Viewer&, int, int)
{
  return false;
}
bool mouse_up(meshview::Viewer&, int, int)
{
  return false;
}
bool mouse_move(meshview::Viewer&, int, int)
{
  return false;
}

void RegisterCallbacks(std::function<bool(meshview::Viewer&)> init)
{
  viewer.callback_mouse_down = mouse_down;
  viewer.callback_mouse_up = mouse_up;
  viewer.callback_mouse_move = mouse_move;
  viewer.callback_key_down = key_down;
  viewer.callback_pre_draw = pre_draw;
  viewer.callback_init = std::move(init);
}

void StartViewer()
{
  viewer.core.background_color.head<3>().setConstant(1.0f);
  viewer.core.show_lines = init_show_wireframe;
  viewer.core.depth_test = false;
  viewer.launch(true, false);
}
