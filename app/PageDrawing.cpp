#include "PageDrawing.h"

#include "Pi.h"
#include "SheetStyle.h"

namespace {

void SetColour(cairo_t* cr, sheet_style::Colour colour)
{
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void AddPolyline(cairo_t* cr, const Eigen::MatrixX2d& points, bool closed)
{
  cairo_move_to(cr, points(0, 0), points(0, 1));
  for (Eigen::Index i = 1; i < points.rows(); ++i)
    cairo_line_to(cr, points(i, 0), points(i, 1));
  if (closed)
    cairo_close_path(cr);
}

void StrokeLines(cairo_t* cr, const std::vector<Eigen::MatrixX2d>& lines)
{
  for (const Eigen::MatrixX2d& line : lines)
    AddPolyline(cr, line, false);
  cairo_stroke(cr);
}

void ShowText(cairo_t* cr, const SheetText& text)
{
  cairo_save(cr);
  cairo_translate(cr, text.at.x(), text.at.y());
  // With y down, cairo's positive angles turn clockwise, as the text's do.
  cairo_rotate(cr, text.angle * kPi / 180);
  cairo_set_font_size(cr, text.size);
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, SheetLine(text.text).c_str());
  cairo_restore(cr);
}

void FillTints(cairo_t* cr, const std::vector<Eigen::MatrixX2d>& tints)
{
  for (const Eigen::MatrixX2d& tint : tints)
    AddPolyline(cr, tint, true);
  cairo_fill(cr);
}

void ShowTexts(cairo_t* cr, const std::vector<SheetText>& texts)
{
  for (const SheetText& text : texts)
    ShowText(cr, text);
}

} // namespace

void DrawSheetPage(cairo_t* cr, const SheetPage& page)
{
  using namespace sheet_style;
  const std::vector<const SheetNote*> notes = {&page.legend, &page.overview};
  cairo_set_line_width(cr, line_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  // Tints first, so that every line and text lies on them.
  SetColour(cr, tint_colour);
  for (const SheetPiece& piece : page.pieces)
    FillTints(cr, piece.tints);
  for (const SheetNote* note : notes)
    FillTints(cr, note->tints);

  SetColour(cr, cut_colour);
  for (const SheetPiece& piece : page.pieces)
    AddPolyline(cr, piece.cut, true);
  cairo_stroke(cr);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->solid);

  SetColour(cr, fold_colour);
  const double dashes[] = {fold_dash_on, fold_dash_off};
  cairo_set_dash(cr, dashes, 2, 0);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.folds);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->folds);
  cairo_set_dash(cr, nullptr, 0, 0);

  SetColour(cr, marks_colour);
  for (const SheetPiece& piece : page.pieces)
    StrokeLines(cr, piece.marks);
  StrokeLines(cr, page.marks);
  for (const SheetNote* note : notes)
    StrokeLines(cr, note->marks);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const SheetPiece& piece : page.pieces)
    ShowTexts(cr, piece.texts);
  ShowTexts(cr, page.texts);
  for (const SheetNote* note : notes)
    ShowTexts(cr, note->texts);
}
