// The flat strip cut into pieces and laid out on sheets of paper: one
// description of the pages that every file writer draws, so that every format
// shows the same template. Pure geometry: no I/O, no state between calls.
//
// Page coordinates are millimetres from the page's top left corner, x to the
// right and y down, on a page of the paper's size as given (pieces turn to
// fit, pages do not).
#ifndef PELVANOR_SHEETS_H
#define PELVANOR_SHEETS_H

#include <Eigen/Core>
#include <string>
#include <vector>

// A sheet of paper and how much of it may be printed on.
struct SheetOptions {
  std::string paper_name = "A4"; // as the design line shows it
  double paper_width = 210;      // mm
  double paper_height = 297;     // mm
  double margin = 10;            // mm of blank border on every side
  double glue = 0;               // mm: width of the glue flaps and join tabs; 0 for none
  std::string design;            // the design line printed on every page
};

// A line of text. `at` is where the text's baseline starts (its left end),
// `angle` turns it clockwise on the page, in degrees. Writers draw it in a
// plain sans-serif face; its width is about 0.6 size per character.
struct SheetText {
  Eigen::Vector2d at = Eigen::Vector2d::Zero();
  double size = 2.5; // mm, the font size (7 pt is 2.47 mm, the least used)
  double angle = 0;
  std::string text;
};

// One piece of the strip where it lies on its page. `cut` is its whole
// outline, glue flaps and tabs included, as one closed polygon (the first
// point is not repeated at the end): a cutter cuts it in one pass.
struct SheetPiece {
  int number = 0;                      // counted from the cone's bottom, from 1
  Eigen::MatrixX2d cut;                // closed, mm on the page
  std::vector<Eigen::MatrixX2d> folds; // open polylines, drawn dashed: where flaps and tabs fold
  std::vector<Eigen::MatrixX2d> marks; // open polylines in the marks colour: join and rim marks
  std::vector<SheetText> texts;        // piece and join numbers
};

struct SheetPage {
  std::vector<SheetPiece> pieces;
  std::vector<Eigen::MatrixX2d> marks; // open polylines in the marks colour: the 50 mm check line
  std::vector<SheetText> texts;        // "50 mm", "page N of M", the design line
};

struct Sheets {
  double page_width = 0, page_height = 0; // mm, every page the same
  std::vector<SheetPage> pages;
  int pieces = 0;     // over all pages
  bool tiled = false; // some piece was also cut along its length
};

// Why no sheets can be made with these options (a margin that leaves no
// printable area, ...), in a user's words naming the option, or "".
std::string SheetOptionsProblem(const SheetOptions& options);

// Cuts the flat strip into pieces that fit the printable area and packs them
// onto pages, fewest sheets first, then fewest joins.
// Inputs: `V` and `Vuv` (cm) of the strip, `outline` its rim edges as the
// builder lists them, `h` its height and `gap` the gap between turns (cm),
// which together tell where the upper rim lies on the cone's top end (no
// glue flap there), and `options` that passed SheetOptionsProblem.
// Output: `sheets`, replaced whole; no pages when `outline` is empty.
void MakeSheets(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                double h, double gap, const SheetOptions& options, Sheets& sheets);

// Pages the strip would need at least: its area over the printable area,
// rounded up. Inputs as for MakeSheets.
int PageAreaBound(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options);

// What a user wants to know of a strip before cutting it, in cm.
struct StripFacts {
  double turns = 0;       // times the strip goes round the axis
  double length = 0;      // along the middle between its rims
  double least_width = 0; // across the strip, where both rims lie between the ends
  double greatest_width = 0;
};

// Facts of the strip of `V`, `Vuv` and `outline` (as for MakeSheets) with
// `cir_res` samples per turn; all 0 when `outline` is empty.
void MeasureStrip(const Eigen::MatrixXd& V, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  double h, double gap, int cir_res, StripFacts& facts);

#endif
