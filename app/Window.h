// The window: one design, the strip last built from it, how it is shown, the
// panel's own state and the viewer, as one value that main owns. The key
// table and the panel change the design through the commands; one step
// then brings the strip and the scene up to it.
#ifndef PELVANOR_WINDOW_H
#define PELVANOR_WINDOW_H

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Commands.h"
#include "Console.h"
#include "Design.h"
#include "Facts.h"
#include "Strip.h"
#include "Viewer.h"

// What the panel keeps between frames.
struct PanelState {
  std::string save_message;     // what the last save said, shown until the next
  std::string paper_message;    // a refused paper or margin, in the panel's words
  bool facts_open = false;      // the Facts section is showing
  DesignFacts facts;            // made only while shown, once the design stops changing
  Design last_design;           // the design of the frame before, to see it stop changing
  bool seen_a_frame = false;    // last_design holds one
  std::array<char, 64> paper{}; // the Paper field as it is being typed; "" until first drawn
};

struct Window {
  Design design;
  View view;
  // Built from `built`, with its normals. Only the window changes it, and
  // builds the next strip in it only while nothing else holds it.
  std::shared_ptr<Strip> strip;
  Design built; // the design `strip` was built from
  View shown;   // the view the viewer was last handed the strip in
  PanelState panel;
  meshview::Viewer viewer;
};

// Crease threshold of the per-corner normals, degrees.
constexpr double kCreaseAngle = 20.0;

// The window title: the parameters as a user gives them, and whether there
// is a strip.
std::string WindowTitle(const Design& design, const Strip& strip);

// Hands the viewer the window's strip (V, or Vuv while the flat view is
// shown) with F, its per-corner normals of V, and the points P while they
// are shown; the window title follows the design.
void MeshUpdate(Window& window);

// The one step that brings the window up to its design and view: rebuilds
// the strip when the design's strip changed (always when `force`), as the
// keys do, and hands the viewer the strip when it or the view changed.
// Returns the builder's "[ERROR] " line when the design has no strip.
ConsoleLines Settle(Window& window, bool force = false);

// The key table: runs the key's command, prints its lines, rebuilds the
// strip and returns true; any other key returns false untouched.
bool key_down(Window& window, unsigned char key, int modifier);

// What the window's keys do: Ctrl+S saves the design to its file (see
// SaveNow) and returns true; every other key goes to the key table.
bool window_key_down(Window& window, unsigned char key, int modifier);

// Saves the design now shown, as Ctrl+S does: prints what the writers say
// and keeps the first line for the panel.
void SaveNow(Window& window);

// Before each frame; returns false so the frame is drawn. The colours need
// no upload of their own: they change only with the mesh.
bool pre_draw(Window& window);

// The mouse stays the viewer's own: these return false.
bool mouse_down(Window& window, int button, int modifier);
bool mouse_up(Window& window, int button, int modifier);
bool mouse_move(Window& window, int mouse_x, int mouse_y);

// After the panel each frame: what the panel changed is settled, the facts
// are brought up to date and the pages shown when they are asked for.
void EndFrame(Window& window);

// Fills each of the viewer's callback slots once: the keys, the mouse,
// pre-draw, the panel, and `init` as the start-up callback.
void RegisterCallbacks(Window& window, std::function<bool(meshview::Viewer&)> init);

// White background, no wireframe, points always on top; then runs the
// window until it is closed.
void StartViewer(Window& window);

#endif
