#include "PagesView.h"

#include <vector>

namespace {

const double kPageSpacing = 10; // mm between pages side by side

struct Segments {
  std::vector<Eigen::Vector2d> from, to;
  std::vector<Eigen::Vector3d> colours;

  // A polyline of page points (mm, y down) on the page whose left edge is at
  // `left` (mm), closed back to its first point when `closed`.
  void Add(const Eigen::MatrixX2d& points, double left, bool closed, const Eigen::Vector3d& colour)
  {
    const Eigen::Index n = points.rows();
    const Eigen::Index segments = closed ? n : n - 1;
    for (Eigen::Index i = 0; i < segments && n > 1; ++i) {
      from.push_back(ToView(points.row(i), left));
      to.push_back(ToView(points.row((i + 1) % n), left));
      colours.push_back(colour);
    }
  }
  static Eigen::Vector2d ToView(const Eigen::RowVector2d& p, double left)
  {
    return Eigen::Vector2d((left + p.x()) / 10, -p.y() / 10);
  }
};

Eigen::MatrixX2d Rectangle(double x0, double y0, double x1, double y1)
{
  Eigen::MatrixX2d r(4, 2);
  r << x0, y0, x1, y0, x1, y1, x0, y1;
  return r;
}

} // namespace

void PageLines(const Sheets& sheets, double margin, Eigen::MatrixXd& from, Eigen::MatrixXd& to,
               Eigen::MatrixXd& colours)
{
  const Eigen::Vector3d page_colour(0.45, 0.45, 0.45), area_colour(0.8, 0.8, 0.8), cut_colour(0, 0, 0),
      fold_colour(0.55, 0.55, 0.55), mark_colour(0.2, 0.4, 0.85);
  const double w = sheets.page_width, hgt = sheets.page_height, m = margin;
  Segments lines;
  for (size_t i = 0; i < sheets.pages.size(); ++i) {
    const double left = static_cast<double>(i) * (w + kPageSpacing);
    lines.Add(Rectangle(0, 0, w, hgt), left, true, page_colour);
    if (2 * m < w && 2 * m < hgt)
      lines.Add(Rectangle(m, m, w - m, hgt - m), left, true, area_colour);
    const SheetPage& page = sheets.pages[i];
    for (const Eigen::MatrixX2d& mark : page.marks)
      lines.Add(mark, left, false, mark_colour);
    for (const SheetPiece& piece : page.pieces) {
      lines.Add(piece.cut, left, true, cut_colour);
      for (const Eigen::MatrixX2d& fold : piece.folds)
        lines.Add(fold, left, false, fold_colour);
      for (const Eigen::MatrixX2d& mark : piece.marks)
        lines.Add(mark, left, false, mark_colour);
    }
  }
  const Eigen::Index n = static_cast<Eigen::Index>(lines.from.size());
  from.resize(n, 2);
  to.resize(n, 2);
  colours.resize(n, 3);
  for (Eigen::Index i = 0; i < n; ++i) {
    from.row(i) = lines.from[i].transpose();
    to.row(i) = lines.to[i].transpose();
    colours.row(i) = lines.colours[i].transpose();
  }
}

void ShowPages(const Sheets& sheets, double margin, meshview::Viewer& viewer)
{
  if (sheets.pages.empty())
    return;
  Eigen::MatrixXd from, to, colours;
  PageLines(sheets, margin, from, to, colours);
  viewer.data.clear();
  viewer.data.set_lines(from, to, colours);
}
