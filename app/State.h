// The program-wide state: the cylinder's parameters, the display flags, the
// strip's meshes and the one viewer. Everything the command line, the keys
// and the rebuilds work on lives here, for the whole run.
#ifndef PELVANOR_STATE_H
#define PELVANOR_STATE_H

#include <Eigen/Core>
#include <string>

#include "Sheets.h"
#include "Viewer.h"

extern double r1;             // cm, radius of the bottom end
extern double r2;             // cm, radius of the top end
extern double h;              // cm, height
extern double cir_res;        // samples per turn, a whole number
extern double cut_angle;      // radians
extern double cut_angle_step; // radians, one cut-angle key press
extern double crease_angle;   // degrees, for the per-corner normals
extern bool showpoints;
extern bool showembedding;
extern bool showpages; // the flat view shows the template's pages instead of the strip
extern bool init_show_wireframe;
extern bool equidistant;
extern double gap;                 // cm between adjacent turns; negative: a hundredth of h
extern SheetOptions sheet_options; // paper, margin and glue of the template's pages
extern bool pieces;                // a PostScript template goes on pages, in pieces
extern bool page_options_given;    // -paper, -margin or -glue: pages for PostScript too
extern bool noviewer;              // write the template and end, without the window
extern bool options_refused;
extern std::string strip_problem; // why the last build made no strip; "" when it made one       // an
                                  // option's value was refused: no file is written

extern Eigen::MatrixXd V;   // strip vertices
extern Eigen::MatrixXi F;   // strip faces, in strip order
extern Eigen::MatrixXd P;   // samples of the spiral cut
extern Eigen::MatrixXd Vuv; // the strip laid flat
extern Eigen::MatrixXd N;   // per-corner normals of V and F

extern meshview::Viewer viewer; // the one window, alive for the whole run

// Puts every parameter, flag and matrix back to its start-up value (the
// viewer's mesh data and callbacks too).
void ResetState();

#endif
