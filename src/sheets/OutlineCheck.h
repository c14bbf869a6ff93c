// The last check before a template is written: the strip does not fold
// over itself, and every piece's cut outline is a simple polygon that a
// cutter follows in one pass.
#ifndef PELVANOR_OUTLINE_CHECK_H
#define PELVANOR_OUTLINE_CHECK_H

#include <Eigen/Core>
#include <vector>

#include "SimplePolygon.h"
#include "Sheets.h"

// Why a template must not be written, as values; the program words it.
// Either the strip folds over itself: from `height` cm up its turns rise
// less than the `gap` (cm) between them, so its upper rim lies below its
// lower one there. Or the first piece whose outline is not simple: its
// number, its page (from 1), the flaw and where it lies on the page (mm
// from the top left corner).
struct OutlineProblem {
  bool folded = false;
  double height = 0, gap = 0;
  OutlineFault fault = OutlineFault::kNone;
  int piece = 0, page = 0;
  Eigen::Vector2d at = Eigen::Vector2d::Zero();

  explicit operator bool() const { return folded || fault != OutlineFault::kNone; }
};

// Why `sheets` must not be written for a piece outline, or no fault: n log n
// in the corners.
OutlineProblem SheetsOutlineProblem(const Sheets& sheets);

// Why the template of the strip of `V` and `outline` (as for MakeSheets,
// with height `h` and `gap` in cm) laid out as `sheets` must not be
// written: the strip's fold, then its pieces' outlines; or no fault.
OutlineProblem TemplateProblem(const Eigen::MatrixXd& V, const std::vector<int>& outline, double h,
                               double gap, const Sheets& sheets);

#endif
