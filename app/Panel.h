// The window's side panel: the design in the user's units, the view, the
// template file and its paper, saving, and the facts of the design. It
// changes the window only through the commands.
#ifndef PELVANOR_PANEL_H
#define PELVANOR_PANEL_H

struct Window;

// Once the design has stayed the same for a frame, makes the facts and
// pages when the Facts section or the pages are shown, and keeps the viewer
// showing the pages in the flat view while they are on, the strip
// otherwise. Returns whether it made new facts.
bool RefreshShownFacts(Window& window);

// Draws the panel with ImGui; returns the width it covers at the right.
float DrawPanel(Window& window);

#endif
