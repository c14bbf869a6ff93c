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
