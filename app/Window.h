// The window: one design, the strip last built from it, how it is shown, the
// panel's own state and the viewer, as one value that main owns. The key
// table and the panel change the design through the commands; one step
// then brings the strip and the scene up to it. The facts and the pages'
// pictures are made off the key path, by the window's worker.
#ifndef PELVANOR_WINDOW_H
#define PELVANOR_WINDOW_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Commands.h"
#include "Console.h"
#include "Design.h"
#include "Facts.h"
#include "FactsWorker.h"
#include "PanelField.h"
#include "Strip.h"
#include "StripTexture.h"
#include "Undo.h"
#include "Viewer.h"

// What the viewer is handed: the wound strip, the flat layout, or the
// picture of a page. Each has a camera of its own.
enum class Scene { kWound = 0, kFlat = 1, kPages = 2 };

// What the panel keeps between frames.
struct PanelState {
  std::string save_message;       // what the last save said, while the design stays the one saved
  Design saved;                   // the design that save was of
  std::string paper_message;      // a refused paper or margin, in the panel's words
  std::array<char, 64> paper{};   // the Paper field as it is being typed
  SheetOptions paper_of;          // the paper the field was last put to
  bool paper_put = false;         // the field was put to a paper at all
  std::array<char, 1024> path{};  // the File field as it is being typed
  std::string path_of;            // the file the field was last put to
  std::array<char, 1024> image{}; // the Image field as it is being typed
  std::string image_of;           // the picture the field was last put to
  bool facts_open = false;        // the Facts section is showing
  FieldTyping typing;             // a value being typed into a field
  bool editing = false;           // an item is held: a drag or typing goes on, one edit when done
  int page = 0;                   // the page the pages view shows, from 0
  int pages = 0;                  // pages the file holds, as last measured
  bool folded_small = false;      // the panel was folded for a small window
  float covered = 0;              // window units along the right the panel covered last
  bool whole = true;              // the last layout's content fit the panel
};

// A view's camera, and whether it was framed since it was first shown or
// the window was last resized.
struct SceneCamera {
  meshview::Camera camera;
  bool framed = false;
};

// What the viewer was last handed, to tell whether it must be handed
// something else.
struct SceneShown {
  bool any = false;
  Scene scene = Scene::kWound;
  std::uint64_t strip = 0; // the strip's build
  bool points = false;
  StripColours colours = StripColours::kOwn;
  std::shared_ptr<const DesignFacts> colour_facts; // the facts whose pieces coloured it
  const meshview::TextureImage* picture = nullptr; // the page's picture shown
  std::uint64_t texture = 0;                       // the design's picture as read (StripTexture::loads)
  PictureFit fit = PictureFit::kStretch;           // and how it was laid on the strip
};

struct Window {
  Design design;
  View view;
  // Built from `built`. Only the window changes it, and builds the next
  // strip in it only while nothing else holds it: the worker reads it
  // while it makes the facts. Its normals N are held by the viewer's data
  // while it shows the strip, and once uploaded by GL alone, so that they
  // are held once.
  std::shared_ptr<Strip> strip;
  Design built;             // the design `strip` was built from
  std::uint64_t builds = 0; // strips built so far
  bool normals_in_viewer = false;

  // The design's picture, read when its file changes, laid on the strip
  // while the strip shows its own colours.
  StripTexture texture;

  DesignHistory history;
  Design recorded; // the design as the history last saw it

  // The latest facts and page picture taken from the worker, which may be
  // of an earlier design while the next are being made, and what was last
  // asked of it.
  std::shared_ptr<const DesignFacts> facts;
  std::shared_ptr<const meshview::TextureImage> picture;
  Design picture_design;
  int picture_page = -1;
  Eigen::Vector2d picture_size = Eigen::Vector2d::Zero(); // mm
  bool asked = false;
  Design asked_design;
  int asked_page = -1;

  SceneShown shown;
  std::array<SceneCamera, 3> cameras;
  PanelState panel;
  meshview::Viewer viewer;
  // Last, so that it stops before what it wakes goes.
  FactsWorker worker;
};

// Crease threshold of the per-corner normals, degrees.
constexpr double kCreaseAngle = 20.0;

// The window title: the parameters as a user gives them, and whether there
// is a strip.
std::string WindowTitle(const Design& design, const Strip& strip);

// Hands the viewer the window's strip (V, or Vuv while the flat view is
// shown) with F, its per-corner normals of V, the points P while they are
// shown, and the colours the view asks for, or the design's picture while
// the strip keeps its own colours; the window title follows the design.
void MeshUpdate(Window& window);

// Hands the viewer what the view asks for, when that is not what it holds:
// the strip as MeshUpdate does, or the picture of the page shown. A view
// shown for the first time since the window opened or was resized is
// framed in the part of the window the panel leaves free; one shown again
// gets back its camera as it was left.
void UpdateScene(Window& window);

// The one step that brings the window up to its design and view: rebuilds
// the strip when the design's strip changed (always when `force`), as the
// keys do, reads the design's picture when its file changed, and hands
// the viewer what the view asks for (UpdateScene). Returns the builder's
// "[ERROR] " line when the design has no strip, and the picture's when
// its file cannot be used.
ConsoleLines Settle(Window& window, bool force = false);

// Whether the facts (and the page shown) of the design shown are wanted:
// the Facts section is open, the pages are shown or the strip is coloured
// by piece.
bool FactsWanted(const Window& window);

// Whether the window's facts are those of its design.
bool FactsCurrent(const Window& window);

// Takes what the worker has answered, keeping it when it is of the design
// shown, and asks the worker for what is wanted and not there yet.
// Returns whether it took anything.
bool BringFacts(Window& window);

// Records the design's change since the history last saw it as one edit.
void CommitEdit(Window& window);

// Undo and redo: the design one edit back or forward, its line printed and
// the strip rebuilt.
void UndoNow(Window& window);
void RedoNow(Window& window);

// The key table: runs the key's command, prints its lines, rebuilds the
// strip and returns true; any other key returns false untouched.
bool key_down(Window& window, unsigned char key, int modifier);

// What the window's keys do: Ctrl+S saves the design to its file (see
// SaveNow), Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, each returning
// true; every other key goes to the key table.
bool window_key_down(Window& window, unsigned char key, int modifier);

// Saves the design now shown, as Ctrl+S does: prints what the writers say
// and keeps the first line for the panel.
void SaveNow(Window& window);

// Before each look at whether to draw: takes the worker's answers and
// hands the viewer what they change, and keeps the normals once
// (KeepNormalsOnce). Returns false so the frame is drawn. The colours need
// no upload of their own: they change only with the mesh.
bool pre_draw(Window& window);

// The strip's normals are held once: by the viewer's data until they are
// uploaded, then by the GL buffers alone; made again when the viewer is to
// upload them again (a change of the shading, the view switched).
void KeepNormalsOnce(Window& window);

// The mouse stays the viewer's own: these return false.
bool mouse_down(Window& window, int button, int modifier);
bool mouse_up(Window& window, int button, int modifier);
bool mouse_move(Window& window, int mouse_x, int mouse_y);

// After the panel each frame, `covered` its width in window units: what
// the panel changed is settled and recorded, the facts asked for, and the
// viewer handed what the view asks for.
void EndFrame(Window& window, float covered = 0);

// A new size of the window: every view is framed again when next shown.
void resize(Window& window);

// Fills each of the viewer's callback slots once: the keys, the mouse,
// pre-draw, the panel, resizing, and `init` as the start-up callback; the
// worker wakes the viewer when it has an answer.
void RegisterCallbacks(Window& window, std::function<bool(meshview::Viewer&)> init);

// White background, no wireframe, points always on top; then runs the
// window until it is closed.
void StartViewer(Window& window);

#endif
