#include "OutlineCheck.h"

OutlineProblem SheetsOutlineProblem(const Sheets& sheets)
{
  OutlineProblem problem;
  for (size_t p = 0; p < sheets.pages.size(); ++p)
    for (const SheetPiece& piece : sheets.pages[p].pieces) {
      const OutlineFlaw flaw = FindOutlineFlaw(piece.cut);
      if (flaw) {
        problem.fault = flaw.fault;
        problem.piece = piece.number;
        problem.page = static_cast<int>(p) + 1;
        problem.at = flaw.at;
        return problem;
      }
    }
  return problem;
}

OutlineProblem TemplateProblem(const Eigen::MatrixXd& V, const std::vector<int>& outline, double h,
                               double gap, const Sheets& sheets)
{
  // Between where the upper rim rises through the bottom end and where the
  // lower rim reaches the upper rim's top line, the upper rim lies above
  // the lower at every rung of a strip that does not fold.
  const size_t rungs = outline.size() / 4 + (outline.empty() ? 0 : 1);
  const auto lower = [&](size_t j) { return V(j == 0 ? outline[0] : outline[4 * (j - 1) + 1], 1); };
  const auto upper = [&](size_t j) { return V(j == 0 ? outline[2] : outline[4 * (j - 1) + 3], 1); };
  const double top = h - gap;
  for (size_t j = 0; j < rungs; ++j) {
    if (upper(j) < 0)
      continue;
    if (lower(j) > top)
      break;
    if (upper(j) < lower(j) - 1e-9 * h) {
      OutlineProblem problem;
      problem.folded = true;
      problem.height = lower(j);
      problem.gap = gap;
      return problem;
    }
  }
  return SheetsOutlineProblem(sheets);
}
