#include "SheetPacking.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace {

constexpr double kSlack = 1e-9;

struct Shelf {
  int page;
  double y, height, used;
};

// Shelves running along x on pages of `width` x `height`.
int PackShelves(const Eigen::MatrixX2d& sizes, double width, double height, double spacing,
                std::vector<Placement>& placements)
{
  const int n = static_cast<int>(sizes.rows());
  // Each rectangle lies flat (long side along the shelf) when that fits.
  Eigen::MatrixX2d lying(n, 2);
  std::vector<char> turned(n);
  for (int i = 0; i < n; ++i) {
    const double w = sizes(i, 0), h = sizes(i, 1);
    const bool flat_fits = std::max(w, h) <= width + kSlack && std::min(w, h) <= height + kSlack;
    const bool turn = flat_fits ? h > w : !(w <= width + kSlack && h <= height + kSlack);
    turned[i] = turn;
    lying.row(i) << (turn ? h : w), (turn ? w : h);
    assert(lying(i, 0) <= width + kSlack && lying(i, 1) <= height + kSlack);
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return lying(i, 1) > lying(j, 1); });
  std::vector<Shelf> shelves;
  std::vector<double> page_used; // height taken on each page
  placements.assign(n, Placement());
  for (int i : order) {
    const double w = lying(i, 0), h = lying(i, 1);
    Shelf* home = nullptr;
    for (Shelf& shelf : shelves)
      if (h <= shelf.height + kSlack && shelf.used + spacing + w <= width + kSlack) {
        home = &shelf;
        break;
      }
    if (home) {
      home->used += spacing;
    } else {
      int page = 0;
      while (page < static_cast<int>(page_used.size()) &&
             page_used[page] + (page_used[page] > 0 ? spacing : 0) + h > height + kSlack)
        ++page;
      if (page == static_cast<int>(page_used.size()))
        page_used.push_back(0);
      const double y = page_used[page] + (page_used[page] > 0 ? spacing : 0);
      page_used[page] = y + h;
      shelves.push_back({page, y, h, 0});
      home = &shelves.back();
    }
    placements[i].page = home->page;
    placements[i].at = Eigen::Vector2d(home->used, home->y);
    placements[i].turned = turned[i];
    home->used += w;
  }
  return static_cast<int>(page_used.size());
}

} // namespace

int PackRectangles(const Eigen::MatrixX2d& sizes, double width, double height, double spacing,
                   std::vector<Placement>& placements)
{
  const int across = PackShelves(sizes, width, height, spacing, placements);
  // Shelves down the page: pack on the page turned a quarter, then turn back.
  std::vector<Placement> down;
  const int downward = PackShelves(sizes, height, width, spacing, down);
  if (downward >= across)
    return across;
  for (int i = 0; i < static_cast<int>(down.size()); ++i) {
    // On the turned page the rectangle spans x' in [x0, x0 + w'] and y' in
    // [y0, y0 + h']; here that is x in [y0, y0 + h'] and y from
    // height - x0 - w' down to height - x0, and its width runs down: turned.
    const Eigen::Vector2d size = down[i].turned ? Eigen::Vector2d(sizes(i, 1), sizes(i, 0))
                                                : Eigen::Vector2d(sizes.row(i).transpose());
    placements[i].page = down[i].page;
    placements[i].at = Eigen::Vector2d(down[i].at.y(), height - down[i].at.x() - size.x());
    placements[i].turned = !down[i].turned;
  }
  return downward;
}
