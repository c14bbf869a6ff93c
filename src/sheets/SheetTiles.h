// Cutting a piece too large for any page along its length too: a grid of
// page-sized tiles that overlap by a glue margin, as poster printers do.
#ifndef PELVANOR_SHEET_TILES_H
#define PELVANOR_SHEET_TILES_H

#include <vector>

#include "Sheets.h"

// Clips `piece`, which lies in [0, extent.x] x [0, extent.y] (mm), with a
// grid of `width` x `height` tiles, neighbours overlapping by `overlap`,
// into `tiles` (each in its own tile's frame, from the origin; tiles that
// miss the piece left out; a tile the piece crosses in several regions
// gives one piece per region). Each keeps what of the folds and marks
// crosses it and the texts that start in it, and gets crosses in its
// overlaps with its neighbours where the piece lies, at the same place on
// both. Tiles take `piece`'s number.
void TilePiece(const SheetPiece& piece, const Eigen::Vector2d& extent, double width, double height,
               double overlap, std::vector<SheetPiece>& tiles);

#endif
