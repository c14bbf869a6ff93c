// The window's side panel: the design in the user's units, the view, the
// template file and its paper, saving, and the facts of the design.
#ifndef PELVANOR_PANEL_H
#define PELVANOR_PANEL_H

#include <string>

#include "DesignEdits.h"
#include "Viewer.h"

struct PanelState {
  std::string path;          // the template file, first the command line's
  std::string save_message;  // what the last save said, shown until the next
  std::string paper_message; // a refused paper or margin
  bool facts_open = false;   // the Facts section is showing
  DesignFacts facts;         // made only while shown, once the design stops changing
  std::string last_key;      // the design of the frame before, to see it stop changing
};

extern PanelState panel;

// Input: the template file named on the command line. Puts the panel into
// the viewer's panel hook and adds Ctrl+S and the pages view to its key and
// pre-draw callbacks, which RegisterCallbacks must have filled first.
void RegisterPanel(const std::string& path);

// The key table, plus Ctrl+S, which saves the design to the panel's file.
bool panel_key_down(meshview::Viewer& viewer, unsigned char key, int modifier);

// Before each frame: once the design has stayed the same for a frame, makes
// the facts and pages when the Facts section or the pages are shown, and
// keeps the viewer showing the pages in the flat view while they are on,
// the strip otherwise. Returns whether it made new facts.
bool RefreshShownFacts();

// Draws the panel with ImGui; returns the width it covers at the right.
float DrawPanel(meshview::Viewer& viewer);

#endif
