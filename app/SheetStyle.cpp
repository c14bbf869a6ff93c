#include "SheetStyle.h"

#include <cmath>

namespace {

bool IsPolyline(const Eigen::MatrixX2d& points, Eigen::Index least_points)
{
  return points.rows() >= least_points && points.allFinite();
}

bool AllPolylines(const std::vector<Eigen::MatrixX2d>& lines)
{
  for (const Eigen::MatrixX2d& line : lines)
    if (!IsPolyline(line, 2))
      return false;
  return true;
}

bool AllTexts(const std::vector<SheetText>& texts)
{
  for (const SheetText& text : texts)
    if (!text.at.allFinite() || !std::isfinite(text.angle) || !std::isfinite(text.size) || text.size <= 0)
      return false;
  return true;
}

bool IsPiece(const SheetPiece& piece)
{
  return IsPolyline(piece.cut, 3) && AllPolylines(piece.folds) && AllPolylines(piece.marks) &&
         AllTexts(piece.texts);
}

bool IsPage(const SheetPage& page)
{
  for (const SheetPiece& piece : page.pieces)
    if (!IsPiece(piece))
      return false;
  return AllPolylines(page.marks) && AllTexts(page.texts);
}

} // namespace

bool SheetsAreDrawable(const Sheets& sheets)
{
  if (!std::isfinite(sheets.page_width) || !std::isfinite(sheets.page_height) || sheets.page_width <= 0 ||
      sheets.page_height <= 0 || sheets.pages.empty())
    return false;
  for (const SheetPage& page : sheets.pages)
    if (!IsPage(page))
      return false;
  return true;
}

std::string SheetLine(const std::string& text)
{
  std::string line = text;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = ' ';
  return line;
}

double PageLeft(const Sheets& sheets, size_t index)
{
  return static_cast<double>(index) * (sheets.page_width + sheet_style::page_gap);
}
