// The program's side of the viewer: handing it the strip, the key commands
// that change the parameters and rebuild, and the start-up of the window.
#ifndef PELVANOR_INTERACTION_H
#define PELVANOR_INTERACTION_H

#include <functional>
#include <string>

#include "Viewer.h"

// Hands the viewer the strip (V, or Vuv while showembedding) with F, the
// per-corner normals N of V, and the points P while showpoints; the window
// title follows the parameters.
void MeshUpdate();

// The window title: the parameters as a user gives them.
std::string WindowTitle();

// The key table: changes one parameter or flag, prints its line, rebuilds
// the strip and returns true; any other key returns false untouched.
bool key_down(meshview::Viewer& viewer, unsigned char key, int modifier);

// Prints the line the key table prints for the parameter of `key` ('1',
// '2', '3', '=' or '-', ']' or '['), with its value now; nothing for others.
void PrintKeyLine(unsigned char key);

// Marks the mesh colours for upload before every frame; returns false so
// the frame is drawn.
bool pre_draw(meshview::Viewer& viewer);

// The mouse stays the viewer's own: these return false.
bool mouse_down(meshview::Viewer& viewer, int button, int modifier);
bool mouse_up(meshview::Viewer& viewer, int button, int modifier);
bool mouse_move(meshview::Viewer& viewer, int mouse_x, int mouse_y);

// Fills the viewer's callback slots, `init` as its start-up callback.
void RegisterCallbacks(std::function<bool(meshview::Viewer&)> init);

// White background, the initial wireframe setting, points always on top;
// then runs the window until it is closed.
void StartViewer();

#endif
