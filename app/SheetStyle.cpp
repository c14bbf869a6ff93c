/*
 * Checks that sheets can be drawn, turns text into one line that the formats can carry, and places
 * pages side by side. The check walks down from the sheets through pages, pieces and notes to
 * single polylines and texts, and the first bad one ends it. Lists may be empty at every level
 * except the list of pages.
 */
#include "SheetStyle.h"

#include <cassert>
#include <cmath>

#include "TextLabels.h"

namespace {

bool IsPolyline(const Eigen::MatrixX2d& points, Eigen::Index least_points)
{
  // A matrix of no rows holds no number that could fail, so the row count is what rejects it.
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
  // NaN compares false with 0, so the size test alone would let it through; hence the finite test
  // before it.
  for (const SheetText& text : texts)
    if (!text.at.allFinite() || !std::isfinite(text.angle) || !std::isfinite(text.size) || text.size <= 0)
      return false;
  return true;
}

bool AllPolygons(const std::vector<Eigen::MatrixX2d>& polygons)
{
  for (const Eigen::MatrixX2d& polygon : polygons)
    if (!IsPolyline(polygon, 3))
      return false;
  return true;
}

bool IsPiece(const SheetPiece& piece)
{
  return IsPolyline(piece.cut, 3) && AllPolylines(piece.folds) && AllPolylines(piece.marks) &&
         AllPolygons(piece.tints) && AllTexts(piece.texts);
}

bool IsNote(const SheetNote& note)
{
  return AllPolylines(note.solid) && AllPolylines(note.folds) && AllPolylines(note.marks) &&
         AllPolygons(note.tints) && AllTexts(note.texts);
}

bool IsPage(const SheetPage& page)
{
  for (const SheetPiece& piece : page.pieces)
    if (!IsPiece(piece))
      return false;
  return AllPolylines(page.marks) && AllTexts(page.texts) && IsNote(page.legend) && IsNote(page.overview);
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
  // Cairo refuses text that is not UTF-8 and an XML parser stops at it, so
  // the name's bytes are repaired before anything else looks at them.
  const std::string valid = RepairedUtf8(text);
  std::string line;
  line.reserve(valid.size());
  for (size_t at = 0; at < valid.size();) {
    char32_t c = 0;
    size_t length = 0;
    // Called outside the assert, whose argument vanishes under NDEBUG, since the loop needs c and
    // length.
    const bool read = Utf8CharacterAt(valid, at, c, length);
    assert(read);
    // Tested as a whole character, not byte by byte: U+0085 is the two bytes C2 85 and becomes one
    // space.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      line += ' '; // a space keeps the words on either side apart
    else if (c == 0xFFFE || c == 0xFFFF)
      line += kReplacementCharacter;
    else
      line.append(valid, at, length);
    at += length;
  }
  return line;
}

double PageLeft(const Sheets& sheets, size_t index)
{
  // With pages 210 mm wide and the 10 mm gap, index 2 starts at 2 * 220 = 440 mm.
  return static_cast<double>(index) * (sheets.page_width + sheet_style::page_gap);
}
