#include "Overview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "PageTexts.h"
#include "Pi.h"
#include "SheetGeometry.h"
#include "TextBoxes.h"

namespace {

constexpr double kPad = 2;   // mm inside the overview's frame
constexpr double kClear = 3; // mm between the overview and any piece
constexpr double kRow = 1.25 * kPageTextSize;
constexpr double kLabelRoom = 1.3 * kPageTextSize; // above and below the drawing, for labels beside it
constexpr double kLeastDrawing = 20;               // mm: the drawing's least height on a page of its own
constexpr double kWidths[] = {45, 60, 80, 100, 130, 160, 200, 260};

// The strip turned to run along x, in mm at full size from the origin; the
// rungs where each piece begins and ends.
struct StripMap {
  Eigen::MatrixX2d lower, upper;
  std::vector<Eigen::Vector2i> spans;
  Eigen::Vector2d size = Eigen::Vector2d::Zero();
};

StripMap MapStrip(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                  const std::vector<Eigen::Vector2i>& spans)
{
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  StripMap map;
  const Eigen::Index n = rims.lower.rows();
  Eigen::MatrixX2d all(2 * n, 2);
  all << rims.lower, rims.upper;
  // Along its longest reach, so that a long arc draws wide and low.
  Rigid turn;
  turn.angle = -MainAxisAngle(all);
  MoveRigid(all, turn, all);
  const Eigen::RowVector2d low = all.colwise().minCoeff();
  all.rowwise() -= low;
  map.lower = all.topRows(n);
  map.upper = all.bottomRows(n);
  map.size = all.colwise().maxCoeff().transpose();
  for (const Eigen::Vector2i& span : spans)
    map.spans.push_back(span.cwiseMax(0).cwiseMin(static_cast<int>(n) - 1));
  return map;
}

// `points` scaled by `scale` and moved by `shift`, rows kept only as far
// apart as a printer shows (0.2 mm), the first and the last always.
Eigen::MatrixX2d Drawn(const Eigen::MatrixX2d& points, double scale, const Eigen::Vector2d& shift)
{
  std::vector<Eigen::Vector2d> kept;
  for (Eigen::Index i = 0; i < points.rows(); ++i) {
    const Eigen::Vector2d p = scale * points.row(i).transpose() + shift;
    if (kept.empty() || i + 1 == points.rows() || (p - kept.back()).norm() >= 0.2)
      kept.push_back(p);
  }
  Eigen::MatrixX2d out(static_cast<Eigen::Index>(kept.size()), 2);
  for (size_t i = 0; i < kept.size(); ++i)
    out.row(static_cast<Eigen::Index>(i)) = kept[i].transpose();
  return out;
}

// Consecutive numbers of `numbers` as runs: "1–3, 5".
std::string Runs(const std::set<int>& numbers)
{
  std::string text;
  for (auto it = numbers.begin(); it != numbers.end();) {
    const int first = *it;
    int last = first;
    for (++it; it != numbers.end() && *it == last + 1; ++it)
      last = *it;
    text += (text.empty() ? "" : ", ") + std::to_string(first);
    if (last > first)
      text += (last == first + 1 ? ", " : "\xE2\x80\x93") + std::to_string(last);
  }
  return text;
}

// What the overview says: how to join the pieces, and which lie on which
// page.
struct OverviewWords {
  std::string order, pages;
};

OverviewWords Words(const Sheets& sheets, int pieces)
{
  std::map<int, std::set<int>> on_page;
  for (size_t p = 0; p < sheets.pages.size(); ++p)
    for (const SheetPiece& piece : sheets.pages[p].pieces)
      on_page[static_cast<int>(p) + 1].insert(piece.number);
  OverviewWords words;
  words.order = "Overview: join the pieces in order, 1 to " + std::to_string(pieces) +
                ", by their join numbers; piece 1 is the cone's bottom";
  for (const auto& [page, numbers] : on_page)
    // "page" and its number stay on one line.
    words.pages += (words.pages.empty() ? "" : "; ") + std::string("page\xC2\xA0") + std::to_string(page) +
                   ": " + Runs(numbers);
  return words;
}

// Labels already placed, found by the 10 mm cells they cover: what a label
// may meet lies a few cells away, however many pieces there are.
class PlacedBoxes {
public:
  bool Meets(const TextBox& box) const
  {
    bool meets = false;
    ForCells(box, [&](const Cell& cell) {
      const auto found = cells_.find(cell);
      if (found != cells_.end())
        for (const TextBox& other : found->second)
          meets = meets || BoxesMeet(box, other);
    });
    return meets;
  }
  void Add(const TextBox& box)
  {
    ForCells(box, [&](const Cell& cell) { cells_[cell].push_back(box); });
  }

private:
  using Cell = std::pair<long, long>;
  template <typename Visit> static void ForCells(const TextBox& box, Visit visit)
  {
    constexpr double kCell = 10;
    const Eigen::Vector2d low = box.colwise().minCoeff(), high = box.colwise().maxCoeff();
    for (long x = static_cast<long>(std::floor(low.x() / kCell));
         x <= static_cast<long>(std::floor(high.x() / kCell)); ++x)
      for (long y = static_cast<long>(std::floor(low.y() / kCell));
           y <= static_cast<long>(std::floor(high.y() / kCell)); ++y)
        visit(Cell(x, y));
  }
  std::map<Cell, std::vector<TextBox>> cells_;
};

SheetText Line(const std::string& text, double x, double baseline)
{
  SheetText t;
  t.text = text;
  t.size = kPageTextSize;
  t.at = Eigen::Vector2d(x, baseline);
  return t;
}

// The overview `width` mm wide and at most `most_height` high, from the
// origin, into `note`; its height into `height`. Returns whether it is
// legible: every piece's number placed and all words said. A page of its
// own (`alone`) takes it whatever it holds: the numbers that fit, and the
// words cut short, the drawing no less than kLeastDrawing high.
bool MakeOverview(const StripMap& map, const OverviewWords& words, double width, double most_height,
                  bool alone, SheetNote& note, double& height)
{
  note = SheetNote();
  const double inner = width - 2 * kPad;
  if (inner <= 0 || map.size.x() <= 0)
    return false;
  std::vector<std::string> order, pages;
  WrapText(words.order, inner, kPageTextSize, order);
  WrapText(words.pages, inner, kPageTextSize, pages);
  const auto text_height = [&](size_t lines) { return static_cast<double>(lines) * kRow; };
  const double fixed = 2 * kPad + text_height(order.size()) + 2 * kLabelRoom + 2;
  double scale = inner / map.size.x();
  double room = most_height - fixed - text_height(pages.size());
  bool whole = true;
  if (map.size.y() * scale > room) {
    if (!alone)
      return false;
    // A page of its own: the page list gives way to the drawing's least
    // height, the drawing to the rest.
    const double least = std::min(kLeastDrawing, map.size.y() * scale);
    while (room < least && pages.size() > 1) {
      pages.pop_back();
      room += kRow;
      whole = false;
    }
    const int per_line = static_cast<int>(std::floor(inner / (0.6 * kPageTextSize)));
    if (!whole)
      pages.back() = Shortened(pages.back() + " \xE2\x80\xA6", per_line);
    scale = std::min(scale, std::max(room, 1.0) / std::max(map.size.y(), 1e-9));
  }
  double y = kPad;
  for (const std::string& line : order) {
    note.texts.push_back(Line(line, kPad, y + 0.8 * kPageTextSize));
    y += kRow;
  }
  y += 1 + kLabelRoom;
  const Eigen::Vector2d shift(kPad + (inner - map.size.x() * scale) / 2, y);
  note.marks.push_back(Drawn(map.lower, scale, shift));
  note.marks.push_back(Drawn(map.upper, scale, shift));
  const auto at = [&](const Eigen::MatrixX2d& rim, int j) {
    return Eigen::Vector2d(scale * rim.row(j).transpose() + shift);
  };
  for (size_t k = 0; k < map.spans.size(); ++k) {
    const int a = map.spans[k].x(), b = map.spans[k].y();
    if (k == 0)
      note.marks.push_back(Segment(at(map.lower, a), at(map.upper, a)));
    note.marks.push_back(Segment(at(map.lower, b), at(map.upper, b)));
  }
  const double drawing_top = y - kLabelRoom, drawing_bottom = y + map.size.y() * scale + kLabelRoom;
  // Each number in its piece's middle, or beside the strip there.
  PlacedBoxes placed;
  bool legible = whole;
  for (size_t k = 0; k < map.spans.size(); ++k) {
    const int j = (map.spans[k].x() + map.spans[k].y()) / 2;
    const Eigen::Vector2d lower = at(map.lower, j), upper = at(map.upper, j);
    const Eigen::Vector2d rung = upper - lower;
    const Eigen::Vector2d up = rung.norm() > 0 ? Eigen::Vector2d(rung.normalized()) : Eigen::Vector2d(0, -1);
    const double beside = 0.7 * kPageTextSize;
    bool found = false;
    for (const Eigen::Vector2d& centre :
         {Eigen::Vector2d((lower + upper) / 2), Eigen::Vector2d(upper + up * beside),
          Eigen::Vector2d(lower - up * beside), Eigen::Vector2d(upper + up * 2 * beside),
          Eigen::Vector2d(lower - up * 2 * beside)}) {
      const SheetText label = CentredAt(std::to_string(k + 1), kPageTextSize, centre, Eigen::Vector2d(1, 0));
      const TextBox box = BoxOf(label, 0.2);
      if (box.col(0).minCoeff() < kPad || box.col(0).maxCoeff() > width - kPad ||
          box.col(1).minCoeff() < drawing_top || box.col(1).maxCoeff() > drawing_bottom)
        continue;
      if (placed.Meets(box))
        continue;
      placed.Add(box);
      note.texts.push_back(label);
      found = true;
      break;
    }
    legible = legible && found;
    // Beside the pieces it must read whole; a page of its own takes what fits.
    if (!legible && !alone)
      return false;
  }
  y = drawing_bottom + 1;
  for (const std::string& line : pages) {
    note.texts.push_back(Line(line, kPad, y + 0.8 * kPageTextSize));
    y += kRow;
  }
  height = y + kPad;
  Eigen::MatrixX2d frame(5, 2);
  frame << 0, 0, width, 0, width, height, 0, height, 0, 0;
  note.marks.push_back(frame);
  return legible;
}

// Which cells of a grid of 1 mm over the fit area the pieces of `page` take,
// as running sums: the pieces' outlines filled, every cell an edge touches
// taken too.
struct Room {
  double left = 0, top = 0;
  int columns = 0, rows = 0;
  std::vector<int> sums; // (rows + 1) x (columns + 1): cells taken above and left of each corner

  int Taken(int c0, int r0, int c1, int r1) const // cells [c0, c1) x [r0, r1)
  {
    const auto s = [&](int r, int c) { return sums[static_cast<size_t>(r) * (columns + 1) + c]; };
    return s(r1, c1) - s(r0, c1) - s(r1, c0) + s(r0, c0);
  }
};

Room MapRoom(const SheetPage& page, double left, double top, double width, double height)
{
  Room room;
  room.left = left;
  room.top = top;
  room.columns = std::max(0, static_cast<int>(std::floor(width)));
  room.rows = std::max(0, static_cast<int>(std::floor(height)));
  std::vector<char> taken(static_cast<size_t>(room.columns) * room.rows, 0);
  const auto take = [&](int c, int r) {
    if (c >= 0 && c < room.columns && r >= 0 && r < room.rows)
      taken[static_cast<size_t>(r) * room.columns + c] = 1;
  };
  for (const SheetPiece& piece : page.pieces) {
    const Eigen::MatrixX2d& P = piece.cut;
    const Eigen::Index n = P.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
      const Eigen::Vector2d p = P.row(i), q = P.row((i + 1) % n);
      const int steps = static_cast<int>(std::ceil((q - p).norm() / 0.5)) + 1;
      for (int s = 0; s <= steps; ++s) {
        const Eigen::Vector2d x = p + (q - p) * (static_cast<double>(s) / steps);
        take(static_cast<int>(std::floor(x.x() - left)), static_cast<int>(std::floor(x.y() - top)));
      }
    }
    // Each edge gives its crossings to the rows it spans: linear in the
    // edges and the cells.
    std::vector<std::vector<double>> crossings(static_cast<size_t>(room.rows));
    for (Eigen::Index i = 0; i < n; ++i) {
      const Eigen::Vector2d p = P.row(i), q = P.row((i + 1) % n);
      const double y0 = std::min(p.y(), q.y()), y1 = std::max(p.y(), q.y());
      const int r0 = std::max(0, static_cast<int>(std::ceil(y0 - top - 0.5)));
      const int r1 = std::min(room.rows - 1, static_cast<int>(std::floor(y1 - top - 0.5)));
      for (int r = r0; r <= r1; ++r) {
        const double y = top + r + 0.5;
        if ((p.y() > y) != (q.y() > y))
          crossings[static_cast<size_t>(r)].push_back(p.x() +
                                                      (y - p.y()) * (q.x() - p.x()) / (q.y() - p.y()));
      }
    }
    for (int r = 0; r < room.rows; ++r) {
      std::vector<double>& row = crossings[static_cast<size_t>(r)];
      std::sort(row.begin(), row.end());
      for (size_t k = 0; k + 1 < row.size(); k += 2)
        for (int c = std::max(0, static_cast<int>(std::floor(row[k] - left)));
             c <= std::min(room.columns - 1, static_cast<int>(std::floor(row[k + 1] - left))); ++c)
          take(c, r);
    }
  }
  room.sums.assign(static_cast<size_t>(room.rows + 1) * (room.columns + 1), 0);
  for (int r = 0; r < room.rows; ++r)
    for (int c = 0; c < room.columns; ++c)
      room.sums[static_cast<size_t>(r + 1) * (room.columns + 1) + c + 1] =
          taken[static_cast<size_t>(r) * room.columns + c] +
          room.sums[static_cast<size_t>(r) * (room.columns + 1) + c + 1] +
          room.sums[static_cast<size_t>(r + 1) * (room.columns + 1) + c] -
          room.sums[static_cast<size_t>(r) * (room.columns + 1) + c];
  return room;
}

// Where a box `width` x `height` lies in `room` at least kClear from every
// taken cell and inside the room, lowest first, then leftmost: into `at`.
bool FindRoom(const Room& room, double width, double height, Eigen::Vector2d& at)
{
  const int clear = static_cast<int>(std::ceil(kClear));
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  for (int r = room.rows - h; r >= 0; --r)
    for (int c = 0; c + w <= room.columns; ++c) {
      const int c0 = std::max(0, c - clear), r0 = std::max(0, r - clear);
      const int c1 = std::min(room.columns, c + w + clear), r1 = std::min(room.rows, r + h + clear);
      if (room.Taken(c0, r0, c1, r1) == 0) {
        at = Eigen::Vector2d(room.left + c, room.top + r);
        return true;
      }
    }
  return false;
}

void MoveNote(const Eigen::Vector2d& shift, SheetNote& note)
{
  for (std::vector<Eigen::MatrixX2d>* lines : {&note.solid, &note.folds, &note.marks, &note.tints})
    for (Eigen::MatrixX2d& line : *lines)
      line.rowwise() += shift.transpose();
  for (SheetText& text : note.texts)
    text.at += shift;
}

} // namespace

void AddOverview(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline, const SheetOptions& options,
                 Sheets& sheets)
{
  std::set<int> numbers;
  for (const SheetPage& page : sheets.pages)
    for (const SheetPiece& piece : page.pieces)
      numbers.insert(piece.number);
  if (numbers.size() < 2 || sheets.spans.size() != numbers.size() || outline.empty())
    return;
  const StripMap map = MapStrip(Vuv, outline, sheets.spans);
  const OverviewWords words = Words(sheets, static_cast<int>(numbers.size()));
  const double left = options.margin, top = options.margin;
  const double fit_width = options.paper_width - 2 * options.margin;
  const double fit_height = options.paper_height - 2 * options.margin - TextBand(options);

  // The sizes at which it reads, smallest first; the first page with room
  // for one of them takes it.
  struct Made {
    SheetNote note;
    double width = 0, height = 0;
  };
  std::vector<Made> sizes;
  for (double width : kWidths) {
    Made made;
    made.width = std::min(width, fit_width);
    if (MakeOverview(map, words, made.width, fit_height, false, made.note, made.height))
      sizes.push_back(made);
    if (made.width >= fit_width)
      break;
  }
  for (SheetPage& page : sheets.pages) {
    if (sizes.empty())
      break;
    double pieces_area = 0;
    for (const SheetPiece& piece : page.pieces)
      pieces_area += std::abs(PolygonArea(piece.cut));
    const double free = fit_width * fit_height - pieces_area;
    const Room room = MapRoom(page, left, top, fit_width, fit_height);
    for (Made& made : sizes) {
      Eigen::Vector2d at;
      if (free >= (made.width + 2 * kClear) * (made.height + 2 * kClear) &&
          FindRoom(room, made.width, made.height, at)) {
        MoveNote(at, made.note);
        page.overview = made.note;
        return;
      }
    }
  }
  // No page has the room: a page of its own, as large as it takes.
  SheetPage page;
  double height = 0;
  MakeOverview(map, words, fit_width, fit_height, true, page.overview, height);
  MoveNote(Eigen::Vector2d(left, top), page.overview);
  sheets.pages.push_back(page);
  sheets.overview_alone = true;
  const int pages = static_cast<int>(sheets.pages.size());
  for (int p = 0; p < pages; ++p)
    MakePageTexts(options, p + 1, pages, sheets.pages[p]);
}
