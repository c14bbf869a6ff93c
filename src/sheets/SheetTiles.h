// Cutting a piece too large for any page along its length too: a grid of
// page-sized tiles that overlap by a glue margin, as poster printers do.
#ifndef PELVANOR_SHEET_TILES_H
#define PELVANOR_SHEET_TILES_H

#include <vector>

#include "Sheets.h"

// Clips `piece`, which lies in [0, extent.x] x [0, extent.y] (mm), with a
// grid of `width` x `height` tiles, neighbours overlapping by `overlap`,
// into `tiles` (each in its own tile's frame, from the origin; tiles that
// miss the piece left out, and a region the piece crosses a tile in that
// lies wholly in a neighbour's too; a tile the piece crosses in several
// regions gives one piece per region). Tiles take `piece`'s number and the
// name of their place in the grid (rows A, B..., columns 1, 2...: "B2",
// "B2a" for a region), which their label inside says ("4·B2"). Each keeps
// what of the folds, marks and tints crosses it, and the texts that lie on
// it whole (one that would cross the tile's edge moves into it, or into
// each tile it crosses). Each overlap with a neighbour is tinted on the
// tile that lies under (the one to the left of, or above, the other), says
// "under 4·B3" there and "on 4·B2" on the neighbour, and carries numbered
// registration crosses, the same on both, no number twice in a piece.
void TilePiece(const SheetPiece& piece, const Eigen::Vector2d& extent, double width, double height,
               double overlap, std::vector<SheetPiece>& tiles);

#endif
