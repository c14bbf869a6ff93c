// The template's pages as every file writer and the window's page view read
// them: one description of the pages, so that every format shows the same
// template.
//
// Page coordinates are millimetres from the page's top left corner, x to the
// right and y down, on a page of the paper's size as given (pieces turn to
// fit, pages do not).
#ifndef PELVANOR_SHEETS_H
#define PELVANOR_SHEETS_H

#include <Eigen/Core>
#include <string>
#include <vector>

// A line of text. `at` is where the text's baseline starts (its left end),
// `angle` turns it clockwise on the page, in degrees. Writers draw it in a
// plain sans-serif face; its width is about 0.6 size per character.
struct SheetText {
  Eigen::Vector2d at = Eigen::Vector2d::Zero();
  double size = 2.5; // mm, the font size (7 pt is 2.47 mm, the least used)
  double angle = 0;
  std::string text;
};

// A turn of the plane by `angle` (radians, clockwise on a y-down page)
// followed by a shift by `shift`.
struct Rigid {
  double angle = 0;
  Eigen::Vector2d shift = Eigen::Vector2d::Zero();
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
  // Closed polygons filled with a light tint under every line: where the
  // paper is for gluing rather than showing (glue flaps and tabs, the
  // overlaps of tiles).
  std::vector<Eigen::MatrixX2d> tints;
  // A tile's place in the grid its piece was cut into: row letter, column
  // number and, where the piece crosses the tile more than once, a letter
  // for the part ("B2", "B2a"); "" for a piece that is whole. Its texts
  // label it "4·B2".
  std::string tile;
  // Where a picture on the strip prints: `placement` took the strip's own
  // frame (mm, as ReadStripRims reads it) onto the page, and `print` is the
  // piece's outline there without its glue flaps and tab, which stay
  // plain, one closed polygon per region (a tile's share of the strip).
  Rigid placement;
  std::vector<Eigen::MatrixX2d> print;
};

// What a page shows that belongs to no piece and is never cut: the legend,
// the overview. Each line is drawn in the style of the piece lines it stands
// for, tints under every line; no writer puts any of it where a cutter cuts.
struct SheetNote {
  std::vector<Eigen::MatrixX2d> solid; // open polylines drawn as cut lines are
  std::vector<Eigen::MatrixX2d> folds; // open polylines, dashed
  std::vector<Eigen::MatrixX2d> marks; // open polylines in the marks colour
  std::vector<Eigen::MatrixX2d> tints; // closed polygons, filled
  std::vector<SheetText> texts;
};

struct SheetPage {
  std::vector<SheetPiece> pieces;
  std::vector<Eigen::MatrixX2d> marks; // open polylines in the marks colour: the check lines
  std::vector<SheetText> texts;        // "50 mm", "page N of M", the design line
  SheetNote legend;                    // what the lines and tints mean
  SheetNote overview;                  // the whole strip by piece; on one page at most
};

struct Sheets {
  double page_width = 0, page_height = 0; // mm, every page the same
  std::vector<SheetPage> pages;
  int pieces = 0;     // over all pages
  bool tiled = false; // some piece was also cut along its length
  // Per piece number (row number - 1): the first and last rung of the strip
  // it covers, counted along the rims as the builder's outline lists them;
  // the tiles of a piece share its span. What shows the strip by piece reads it.
  std::vector<Eigen::Vector2i> spans;
  // The last page holds the overview and no piece: it was too large for
  // the room the pieces leave.
  bool overview_alone = false;
};

#endif
