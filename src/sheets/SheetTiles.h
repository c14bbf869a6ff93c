// Cutting a piece too large for any page along its length too: a grid of
// page-sized tiles that overlap by a glue margin, as poster printers do.
#ifndef PELVANOR_SHEET_TILES_H
#define PELVANOR_SHEET_TILES_H

#include <vector>

#include "Sheets.h"

// Clips `piece`, which lies in [0, extent.x] x [0, extent.y] (mm), with a
// grid of `width` x `height` tiles, neighbours overlapping by `overlap`,
// into `tiles` (each in its own tile's frame, from the origin; tiles that
// miss the piece left out). Each tile keeps what of the folds and marks
// crosses it and the texts that start in it, and gets crosses in its
// overlaps with its neighbours where the piece lies, at the same place on
// both. Tiles take `piece`'s number.
void TilePiece(const SheetPiece& piece, const Eigen::Vector2d& extent, double width, double height,
               double overlap, std::vector<SheetPiece>& tiles);

// The part of the closed polygon `P` within [x0, x1] x [y0, y1], into `out`
// (Sutherland-Hodgman: one polygon, joined along the border where `P`
// leaves and re-enters).
void ClipPolygon(const Eigen::MatrixX2d& P, double x0, double y0, double x1, double y1,
                 Eigen::MatrixX2d& out);

// Whether `p` lies in the closed polygon `P` (even-odd rule).
bool InsidePolygon(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p);

#endif
