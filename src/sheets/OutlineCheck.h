// The last check before a template is written: every piece's cut outline
// is a simple polygon that a cutter follows in one pass.
#ifndef PELVANOR_OUTLINE_CHECK_H
#define PELVANOR_OUTLINE_CHECK_H

#include <Eigen/Core>

#include "SimplePolygon.h"
#include "Sheets.h"

// The first piece whose outline is not simple, as values: its number, its
// page (from 1), the flaw and where it lies on the page (mm from the top
// left corner). The program words it.
struct OutlineProblem {
  OutlineFault fault = OutlineFault::kNone;
  int piece = 0, page = 0;
  Eigen::Vector2d at = Eigen::Vector2d::Zero();

  explicit operator bool() const { return fault != OutlineFault::kNone; }
};

// Why `sheets` must not be written, or no fault: n log n in the corners.
OutlineProblem SheetsOutlineProblem(const Sheets& sheets);

#endif
