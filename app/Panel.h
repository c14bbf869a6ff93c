// The window's side panel: undo and redo, the design in the user's units,
// the view, the template file and its paper, saving, and the facts of the
// design. It changes the window only through the commands.
#ifndef PELVANOR_PANEL_H
#define PELVANOR_PANEL_H

struct Window;

// Below this width (window units) the panel folds up as the window
// becomes that narrow; it unfolds when the window is widened again.
constexpr float kFoldBelowWidth = 600;

// Draws the panel with ImGui, and the pieces' numbers on the strip while
// it is coloured by piece; returns the width it covers at the right
// (0 while folded).
float DrawPanel(Window& window);

#endif
