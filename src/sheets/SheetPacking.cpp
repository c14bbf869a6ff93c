#include "SheetPacking.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

namespace {

constexpr double kSlack = 1e-9;

struct Shelf {
  int page;
  double y, height, used;
};

// Values at 0 .. n - 1 and the first index whose value is at least some
// figure, each in log n: which shelf, which page has room.
class FirstFit {
public:
  explicit FirstFit(int n)
  {
    while (size_ < n)
      size_ *= 2;
    most_.assign(2 * static_cast<size_t>(size_), -INFINITY);
  }
  void Set(int i, double value)
  {
    size_t k = static_cast<size_t>(i + size_);
    most_[k] = value;
    for (k /= 2; k >= 1; k /= 2)
      most_[k] = std::max(most_[2 * k], most_[2 * k + 1]);
  }
  // The first index whose value is at least `least`, or -1.
  int First(double least) const
  {
    if (most_[1] < least)
      return -1;
    size_t k = 1;
    while (k < static_cast<size_t>(size_))
      k = most_[2 * k] >= least ? 2 * k : 2 * k + 1;
    return static_cast<int>(k) - size_;
  }

private:
  int size_ = 1;
  std::vector<double> most_;
};

// Shelves running along x on pages of `width` x `height`. Rectangles come
// tallest first, so every shelf made before a rectangle is tall enough for
// it: its shelf is the first with room along, else a new one on the first
// page with room down.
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
  FirstFit along(std::max(n, 1)), down(std::max(n, 1));
  // Room left along a shelf for one more rectangle after the spacing, and
  // down a page for one more shelf.
  const auto room_along = [&](const Shelf& shelf) { return width + kSlack - shelf.used - spacing; };
  const auto room_down = [&](int page) {
    return height + kSlack - page_used[page] - (page_used[page] > 0 ? spacing : 0);
  };
  placements.assign(n, Placement());
  for (int i : order) {
    const double w = lying(i, 0), h = lying(i, 1);
    int home = along.First(w);
    if (home >= 0) {
      shelves[home].used += spacing;
    } else {
      int page = down.First(h);
      if (page < 0) {
        page = static_cast<int>(page_used.size());
        page_used.push_back(0);
      }
      const double y = page_used[page] + (page_used[page] > 0 ? spacing : 0);
      page_used[page] = y + h;
      down.Set(page, room_down(page));
      shelves.push_back({page, y, h, 0});
      home = static_cast<int>(shelves.size()) - 1;
    }
    Shelf& shelf = shelves[home];
    placements[i].page = shelf.page;
    placements[i].at = Eigen::Vector2d(shelf.used, shelf.y);
    placements[i].turned = turned[i];
    shelf.used += w;
    along.Set(home, room_along(shelf));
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

int PackedPages(const Eigen::MatrixX2d& sizes, double width, double height, double spacing, bool down)
{
  std::vector<Placement> placements;
  return down ? PackShelves(sizes, height, width, spacing, placements)
              : PackShelves(sizes, width, height, spacing, placements);
}
