#include "Window.h"

#include <algorithm>
#include <imgui.h>
#include <sstream>

#include "PagePicture.h"
#include "PagesView.h"
#include "Panel.h"
#include "Pi.h"
#include "ProblemWords.h"
#include "Winding.h"
#include "per_corner_normals.h"

namespace {

constexpr int kShift = 1, kControl = 2;
// The viewer's wireframe as the window opens: off, the strip without edges.
constexpr bool kInitShowWireframe = false;

// Builds the strip of the window's design with its normals, in the storage
// of the last one where nothing else holds it, and the normals in the
// storage the viewer held them in.
ConsoleLines Rebuild(Window& window)
{
  const bool shared = !window.strip || window.strip.use_count() > 1;
  std::shared_ptr<Strip> next = shared ? std::make_shared<Strip>() : window.strip;
  // The worker reads only the vertices, layout and outline of the strip
  // it shares, so the faces', points' and normals' storage moves freely.
  if (window.normals_in_viewer)
    next->N.swap(window.viewer.data.F_normals_corner);
  else if (window.strip && next != window.strip)
    next->N.swap(window.strip->N);
  if (window.strip && next != window.strip) {
    next->F.swap(window.strip->F);
    next->P.swap(window.strip->P);
  }
  window.normals_in_viewer = false;
  window.strip = next;
  Strip& strip = *next;
  MakeStrip(window.design, strip);
  meshview::per_corner_normals(strip.V, strip.F, kCreaseAngle, strip.N);
  ++window.builds;
  ConsoleLines lines;
  if (strip.problem)
    lines.push_back("[ERROR] " + ProblemWords(strip.problem));
  return lines;
}

// Whether the window's facts are of the strip it has built.
bool FactsOfBuilt(const Window& window)
{
  return window.facts && SameDesign(window.facts->design, window.built);
}

bool PagesWanted(const View& view)
{
  return view.showpages && view.showembedding;
}

bool SameShown(const SceneShown& a, const SceneShown& b)
{
  return a.any == b.any && a.scene == b.scene && a.strip == b.strip && a.points == b.points &&
         a.colours == b.colours && a.colour_facts == b.colour_facts && a.picture == b.picture &&
         a.texture == b.texture && a.fit == b.fit;
}

// Frames the scene the viewer shows, when it has not been since it was
// first shown or the window resized: what is shown, points aside, in the
// part of the window the panel leaves free.
void FrameIfNeeded(Window& window)
{
  SceneCamera& camera = window.cameras[static_cast<int>(window.shown.scene)];
  meshview::ViewerCore& core = window.viewer.core;
  if (!window.shown.any || camera.framed || window.viewer.data.V.rows() == 0)
    return;
  core.fit_view(window.viewer.data.V);
  camera.framed = true;
}

// The picture of the window's page, on its quad.
void ShowPage(Window& window)
{
  if (window.normals_in_viewer) {
    window.strip->N.swap(window.viewer.data.F_normals_corner);
    window.normals_in_viewer = false;
  }
  ShowPagePicture(*window.picture, window.picture_size, window.viewer);
}

// The design's picture on the strip while it shows its own colours: the
// texels handed over once for each file read, the coordinates with each
// mesh.
void ShowTexture(Window& window)
{
  meshview::ViewerData& data = window.viewer.data;
  meshview::ViewerCore& core = window.viewer.core;
  const StripTexture& texture = window.texture;
  const bool show = HasTexture(texture) && window.view.colours == StripColours::kOwn;
  core.show_texture = show;
  if (!show)
    return;
  // The shader tints the material by the picture: white shows its own
  // colours, shaded as the strip is.
  data.set_colors(Eigen::RowVector3d(1, 1, 1));
  if (window.shown.texture != texture.loads || data.texture.width != texture.image.width ||
      data.texture.height != texture.image.height)
    data.set_texture(texture.image.width, texture.image.height, texture.image.rgba);
  Eigen::MatrixXd UV;
  StripTextureCoordinates(window.built, texture, *window.strip, UV);
  data.set_uv(UV);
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
  Strip& strip = *window.strip;
  meshview::ViewerData& data = window.viewer.data;
  // The normals leave the viewer's data before it is emptied, and go back
  // into it by their storage, never copied.
  if (window.normals_in_viewer)
    strip.N.swap(data.F_normals_corner);
  window.normals_in_viewer = false;
  // The page's picture goes with the pages; the design's picture stays
  // handed over from one strip to the next.
  const bool textured = HasTexture(window.texture) && window.view.colours == StripColours::kOwn;
  if (!textured || (window.shown.any && window.shown.scene == Scene::kPages))
    HidePagePicture(window.viewer);
  data.clear();
  data.set_mesh(window.view.showembedding ? strip.Vuv : strip.V, strip.F);
  // Let go once uploaded (KeepNormalsOnce): made again for the viewer.
  if (strip.N.rows() != 3 * strip.F.rows())
    meshview::per_corner_normals(strip.V, strip.F, kCreaseAngle, strip.N);
  if (strip.N.rows() == 3 * strip.F.rows() && strip.N.cols() == 3) {
    data.F_normals_corner.swap(strip.N);
    data.dirty |= meshview::ViewerData::DIRTY_NORMAL;
    window.normals_in_viewer = true;
  }
  if (window.view.showpoints)
    data.set_points(strip.P, Eigen::RowVector3d(0.3, 0.3, 0.3));
  const Eigen::RowVector3d own = data.V_material_diffuse.row(0);
  Eigen::MatrixXd colours;
  if (window.view.colours == StripColours::kPieces && FactsOfBuilt(window))
    PieceColours(strip.V.rows(), strip.outline, window.facts->sheets.spans, own, colours);
  else if (window.view.colours == StripColours::kTurns)
    TurnColours(strip.V, strip.outline, own, colours);
  if (colours.rows() > 0)
    data.set_colors(colours);
  ShowTexture(window);
  window.viewer.set_title(WindowTitle(window.built, strip));
}

void UpdateScene(Window& window)
{
  const View& view = window.view;
  SceneShown next;
  next.any = true;
  next.scene = view.showembedding ? Scene::kFlat : Scene::kWound;
  // Until the first picture comes, the pages view shows the flat strip;
  // later ones replace the picture shown as they come.
  if (PagesWanted(view) && window.picture) {
    next.scene = Scene::kPages;
    next.picture = window.picture.get();
  } else {
    next.strip = window.builds;
    next.points = view.showpoints;
    next.colours = view.colours;
    next.texture = window.texture.loads;
    next.fit = window.built.image_fit;
    if (view.colours == StripColours::kPieces && FactsOfBuilt(window))
      next.colour_facts = window.facts;
  }
  if (SameShown(window.shown, next))
    return;
  meshview::ViewerCore& core = window.viewer.core;
  if (!window.shown.any || window.shown.scene != next.scene) {
    if (window.shown.any)
      window.cameras[static_cast<int>(window.shown.scene)].camera = core.camera();
    const SceneCamera& camera = window.cameras[static_cast<int>(next.scene)];
    if (camera.framed)
      core.set_camera(camera.camera);
  }
  if (next.scene == Scene::kPages)
    ShowPage(window);
  else
    MeshUpdate(window);
  window.shown = next;
}

ConsoleLines Settle(Window& window, bool force)
{
  ConsoleLines lines;
  if (!window.strip)
    window.recorded = window.design; // the history starts from the first design
  const bool rebuild = force || !window.strip || !SameShape(window.design.strip, window.built.strip);
  window.built = window.design;
  if (rebuild)
    lines = Rebuild(window);
  for (std::string& line : BringStripTexture(window.design, window.texture))
    lines.push_back(std::move(line));
  UpdateScene(window);
  return lines;
}

bool FactsWanted(const Window& window)
{
  return window.panel.facts_open || PagesWanted(window.view) || window.view.colours == StripColours::kPieces;
}

bool FactsCurrent(const Window& window)
{
  return window.facts && SameDesign(window.facts->design, window.design);
}

bool BringFacts(Window& window)
{
  bool took = false;
  FactsAnswer answer;
  // An answer for a design the window has left is dropped: the one asked
  // for since is on its way.
  if (window.worker.Take(answer) && SameDesign(answer.design, window.design)) {
    window.facts = answer.facts;
    if (answer.picture) {
      window.picture = answer.picture;
      window.picture_design = answer.design;
      window.picture_page = answer.page;
      window.picture_size = PrintedPageSize(*answer.facts);
    }
    took = true;
  }
  PanelState& panel = window.panel;
  // Facts of a design left behind are of no use: only their memory is.
  if (window.facts && !FactsCurrent(window))
    window.facts.reset();
  const bool pages = PagesWanted(window.view);
  // The pages view draws from the sheets' pages, which facts made for the
  // panel alone let go.
  const bool facts_now = FactsCurrent(window) && (window.facts->pages_kept || !pages);
  if (facts_now) {
    panel.pages = PrintedPageCount(*window.facts);
    panel.page = std::clamp(panel.page, 0, std::max(0, panel.pages - 1));
  }
  if (!FactsWanted(window) || !window.strip || !SameDesign(window.built, window.design))
    return took;
  const bool picture_now = !pages || (facts_now && PrintedPageCount(*window.facts) == 0) ||
                           (window.picture && SameDesign(window.picture_design, window.design) &&
                            window.picture_page == panel.page);
  if (facts_now && picture_now)
    return took;
  const int page = pages ? panel.page : -1;
  if (window.asked && SameDesign(window.asked_design, window.design) && window.asked_page == page)
    return took;
  // While the worker reads a strip, the next one waits here: a request
  // waiting there would hold a third strip as the keys go on.
  if (window.worker.Busy())
    return took;
  FactsRequest request;
  request.design = window.design;
  request.strip = window.strip;
  if (facts_now)
    request.facts = window.facts;
  request.page = page;
  request.keep_pages = pages;
  window.worker.Ask(std::move(request));
  window.asked = true;
  window.asked_design = window.design;
  window.asked_page = page;
  return took;
}

void CommitEdit(Window& window)
{
  RecordEdit(window.history, window.recorded, window.design);
  window.recorded = window.design;
}

void UndoNow(Window& window)
{
  CommitEdit(window);
  Print(UndoEdit(window.history, window.design));
  window.recorded = window.design;
  Print(Settle(window));
}

void RedoNow(Window& window)
{
  CommitEdit(window);
  Print(RedoEdit(window.history, window.design));
  window.recorded = window.design;
  Print(Settle(window));
}

bool key_down(Window& window, unsigned char key, int modifier)
{
  Design& design = window.design;
  ConsoleLines lines;
  // An edit of the panel's not yet recorded is an edit of its own.
  CommitEdit(window);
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
  CommitEdit(window);
  // Every key rebuilds, as it always has: the strip shown is the design's.
  Print(Settle(window, true));
  return true;
}

bool window_key_down(Window& window, unsigned char key, int modifier)
{
  if (modifier & kControl) {
    if (key == 'S') {
      SaveNow(window);
      return true;
    }
    if (key == 'Z' && !(modifier & kShift)) {
      UndoNow(window);
      return true;
    }
    if (key == 'Z' || key == 'Y') {
      RedoNow(window);
      return true;
    }
  }
  return key_down(window, key, modifier);
}

void SaveNow(Window& window)
{
  Print(Settle(window));
  Print(SaveTemplate(window.built, *window.strip, window.panel.save_message));
  window.panel.saved = window.built;
}

bool pre_draw(Window& window)
{
  if (BringFacts(window))
    UpdateScene(window);
  KeepNormalsOnce(window);
  return false;
}

void KeepNormalsOnce(Window& window)
{
  if (!window.normals_in_viewer)
    return;
  meshview::ViewerData& data = window.viewer.data;
  const bool wanted = (data.dirty & meshview::ViewerData::DIRTY_NORMAL) != 0;
  if (!wanted && data.F_normals_corner.rows() > 0) {
    // Uploaded: the GL buffers hold them, and this copy, the largest of the
    // strip's, would only wait for the next upload of them.
    Eigen::MatrixXd().swap(data.F_normals_corner);
  } else if (wanted && data.F_normals_corner.rows() == 0 && data.F.rows() > 0) {
    // Asked for again (the view's shading changed): made again.
    meshview::per_corner_normals(window.strip->V, window.strip->F, kCreaseAngle, data.F_normals_corner);
  }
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

void EndFrame(Window& window, float covered)
{
  Print(Settle(window));
  PanelState& panel = window.panel;
  // A drag or a typed value is one edit, recorded when it is done.
  if (!panel.editing)
    CommitEdit(window);
  if (BringFacts(window))
    UpdateScene(window);
  // What a save said is about the design it saved.
  if (!panel.save_message.empty() && !SameDesign(panel.saved, window.design))
    panel.save_message.clear();
  window.viewer.core.covered_right = covered;
  FrameIfNeeded(window);
}

void resize(Window& window)
{
  for (SceneCamera& camera : window.cameras)
    camera.framed = false;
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
    // The viewer keeps the covered part in framebuffer pixels.
    EndFrame(window, covered * ImGui::GetIO().DisplayFramebufferScale.x);
    return covered;
  };
  viewer.callback_resize = [&window](meshview::Viewer&, int, int, int, int) { resize(window); };
  window.worker.SetReady([&window] { window.viewer.request_redraw(); });
}

void StartViewer(Window& window)
{
  meshview::Viewer& viewer = window.viewer;
  viewer.core.background_color.head<3>().setConstant(1.0f);
  viewer.core.show_lines = kInitShowWireframe;
  viewer.core.depth_test = false;
  viewer.launch(true, false);
}
