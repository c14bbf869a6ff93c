/*
 * Holds the run's shared settings and meshes as plain globals and sets them back on request. Most
 * start-up values stand twice, in the definitions and in ResetState, so a changed default has to
 * change in both.
 */
#include "State.h"

double r1 = 3.0;
double r2 = 1.5;
double h = 5.0;
double cir_res = 100.0;
// A quarter of pi, 45 degrees; the step below is pi/256, so 64 steps make up this angle.
double cut_angle = 0.7853981633974483;
double cut_angle_step = 0.01227184630308513;
double crease_angle = 20.0;
bool showpoints = false;
bool showembedding = false;
bool showpages = false;
bool init_show_wireframe = false;
bool equidistant = false;
double gap = -1;
SheetOptions sheet_options;
bool pieces = false;
bool page_options_given = false;
bool noviewer = false;
bool options_refused = false;
std::string strip_problem;

Eigen::MatrixXd V;
Eigen::MatrixXi F;
Eigen::MatrixXd P;
Eigen::MatrixXd Vuv;
Eigen::MatrixXd N;

meshview::Viewer viewer;

void ResetState()
{
  r1 = 3.0;
  r2 = 1.5;
  h = 5.0;
  cir_res = 100.0;
  cut_angle = 0.7853981633974483;
  cut_angle_step = 0.01227184630308513;
  crease_angle = 20.0;
  showpoints = false;
  showembedding = false;
  showpages = false;
  init_show_wireframe = false;
  equidistant = false;
  gap = -1;
  // A fresh object brings the defaults of SheetOptions itself, so none are repeated here.
  sheet_options = SheetOptions();
  pieces = false;
  page_options_given = false;
  noviewer = false;
  options_refused = false;
  strip_problem.clear();
  V.resize(0, 0);
  F.resize(0, 0);
  P.resize(0, 0);
  Vuv.resize(0, 0);
  N.resize(0, 0);
  viewer.data.clear();
}
