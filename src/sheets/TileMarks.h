// What makes the tiles of a piece go together one way only: a label on
// each tile, texts that never straddle a tile's edge, and in each overlap a
// tint, words that say which tile lies on which, and registration crosses
// numbered so that no two pairs look alike.
#ifndef PELVANOR_TILE_MARKS_H
#define PELVANOR_TILE_MARKS_H

#include <Eigen/Core>
#include <string>
#include <vector>

#include "Sheets.h"

// A tile's part of a piece while its marks are made: in the whole piece's
// frame, its cut, folds, marks and tints clipped to its tile, its tile's
// name set.
struct TilePart {
  SheetPiece piece;
  Eigen::Vector4d rect = Eigen::Vector4d::Zero(); // its tile: x0, y0, x1, y1
};

// Where two tiles of a piece overlap: `band`, the piece within both tiles,
// a closed polygon; the parts it lies in, `under` and `top` (the one laid
// on the other), indices into the parts; whether the band runs down the
// page (the tiles stand side by side); and the stretch along the band,
// from `from` to `to` mm, that no other overlap crosses.
struct TileOverlap {
  Eigen::MatrixX2d band;
  size_t under = 0, top = 0;
  bool down = true;
  double from = 0, to = 0;
};

// Each of `texts`, the whole piece's, into `parts`: into one whose outline
// holds it whole and that it lies at least 1 mm inside the tile's edge of,
// as it is; a text that no part holds so is moved the least that puts it
// 1 mm inside each part that it crosses (a copy in each), and one that fits
// none stays with the part its start lies in.
void ShareTexts(const std::vector<SheetText>& texts, std::vector<TilePart>& parts);

// Marks `overlap` on its two parts of `parts`: the band tinted on the part
// that lies under; "under 4·B3" on that part and "on 4·B2" on the other,
// in the band; and registration crosses, each with its number, at the same
// places on both, numbered on from `number` (which counts on past them), so
// that the crosses of every overlap of a piece differ.
void MarkOverlap(const TileOverlap& overlap, int& number, std::vector<TilePart>& parts);

// The label of `part`, "4·B2", inside it at least 1 mm from its outline and
// clear of its other texts and marks; out of the tile's overlaps `bands`
// (x0, y0, x1, y1 each), which other tiles cover, where it fits so; the
// larger the better, from 12 pt down to 8 pt.
void LabelTile(const std::vector<Eigen::Vector4d>& bands, TilePart& part);

// "4·B2": piece `number`'s tile `tile`.
std::string TileLabel(int number, const std::string& tile);

#endif
