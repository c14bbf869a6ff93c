#include "ProfilePacking.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "InRanges.h"
#include "Pi.h"
#include "SheetGeometry.h"

namespace {

constexpr double kSlack = 1e-9;       // mm: rounding of the moves, kept clear of
constexpr int kPiecesPerThread = 100; // each measured in a few microseconds

// Whether a piece that takes `extent` fits `width` x `height` as it stands.
bool Fits(const Eigen::Vector2d& extent, double width, double height)
{
  return extent.x() <= width + kSlack && extent.y() <= height + kSlack;
}

// The points of `outline` turned by `angle`, into `P`; their least and most
// x and y into `low` and `high`.
void TurnPoints(const Eigen::MatrixX2d& outline, double angle, std::vector<Eigen::Vector2d>& P,
                Eigen::Vector2d& low, Eigen::Vector2d& high)
{
  const Eigen::Matrix2d R = Turn(angle);
  const int n = static_cast<int>(outline.rows());
  P.resize(n);
  low = Eigen::Vector2d(INFINITY, INFINITY);
  high = -low;
  for (int i = 0; i < n; ++i) {
    P[i] = R * Eigen::Vector2d(outline.row(i).transpose());
    low = low.cwiseMin(P[i]);
    high = high.cwiseMax(P[i]);
  }
}

// How far the long axis of `outline` turned by `angle` leans from straight
// up (radians, within a quarter turn either way): its main axis from x, a
// quarter turn less.
double LongAxisLean(const Eigen::MatrixX2d& outline, double angle)
{
  double lean = MainAxisAngle(outline) + angle - kPi / 2;
  lean -= kPi * std::round(lean / kPi);
  return lean;
}

// The profile of an outline turned by `angle` into `P`, its least and most
// x and y `low` and `high`, in bands `band` high, into `profile`.
void ProfileOfTurned(const std::vector<Eigen::Vector2d>& P, const Eigen::Vector2d& low,
                     const Eigen::Vector2d& high, double angle, double band, ShelfProfile& profile)
{
  profile.turn = Rigid{angle, -low};
  profile.width = high.x() - low.x();
  profile.height = high.y() - low.y();
  const int bands = static_cast<int>(std::floor(profile.height / band)) + 1;
  profile.left.assign(bands, INFINITY);
  profile.right.assign(bands, -INFINITY);
  const auto extend = [&](int b, double x0, double x1) {
    profile.left[b] = std::min(profile.left[b], std::min(x0, x1));
    profile.right[b] = std::max(profile.right[b], std::max(x0, x1));
  };
  // Each edge, cut at the bands' bounds: within a band the outline's
  // extent is that of its pieces of edge there, and whatever lies inside
  // the outline lies between them. A point on a bound counts in both bands.
  const int n = static_cast<int>(P.size());
  const double per_band = 1 / band;
  for (int i = 0; i < n; ++i) {
    Eigen::Vector2d p = P[i] - low, q = P[i + 1 < n ? i + 1 : 0] - low;
    if (p.y() > q.y())
      std::swap(p, q);
    // Heights from the lowest point on are not negative: truncation floors
    // them, with no call to the library.
    const int b0 = std::min(bands - 1, static_cast<int>(p.y() * per_band));
    const int b1 = std::min(bands - 1, static_cast<int>(q.y() * per_band));
    if (b0 == b1) {
      extend(b0, p.x(), q.x());
      continue;
    }
    const double slope = (q.x() - p.x()) / (q.y() - p.y());
    double x = p.x();
    for (int b = b0; b <= b1; ++b) {
      const double next = b == b1 ? q.x() : p.x() + ((b + 1) * band - p.y()) * slope;
      extend(b, x, next);
      x = next;
    }
  }
}

void MakeProfile(const Eigen::MatrixX2d& outline, double angle, double band, std::vector<Eigen::Vector2d>& P,
                 ShelfProfile& profile)
{
  Eigen::Vector2d low, high;
  TurnPoints(outline, angle, P, low, high);
  ProfileOfTurned(P, low, high, angle, band, profile);
}

// `profile` turned a half turn, into `twin`, with no band measured again:
// its bands in reverse fall less than a band off the bands from its new
// lowest point, so each of these takes the two it meets.
void HalfTurn(const ShelfProfile& profile, ShelfProfile& twin)
{
  const int bands = static_cast<int>(profile.left.size());
  twin.turn = Rigid{profile.turn.angle + kPi, Eigen::Vector2d(profile.width - profile.turn.shift.x(),
                                                              profile.height - profile.turn.shift.y())};
  twin.width = profile.width;
  twin.height = profile.height;
  twin.left.resize(bands);
  twin.right.resize(bands);
  // All but the last take bands `from` and the one below it, in a loop
  // free of tests; the last, band 0 alone.
  const double *right = profile.right.data(), *left = profile.left.data();
  double *twin_left = twin.left.data(), *twin_right = twin.right.data();
  for (int b = 0; b + 1 < bands; ++b) {
    const int from = bands - 1 - b;
    twin_left[b] = profile.width - std::max(right[from], right[from - 1]);
    twin_right[b] = profile.width - std::min(left[from], left[from - 1]);
  }
  if (bands > 0) {
    twin_left[bands - 1] = profile.width - right[0];
    twin_right[bands - 1] = profile.width - left[0];
  }
}

// A shelf of a page: its top, its height, and for each band of it the most
// x of the pieces on it, grown by a band either way.
struct Shelf {
  double y = 0, height = 0;
  std::vector<double> most;
};

// Where `profile` goes along `shelf` to keep `spacing` from its pieces.
double PlaceAlong(const Shelf& shelf, const ShelfProfile& profile, double spacing)
{
  // Where either is absent the difference is minus infinity. Bands are
  // taken four at a time into maxima side by side, so that each costs a
  // fraction of one maximum rather than one in a chain of them; the order
  // maxima are taken in does not change them.
  const size_t bands = std::min(profile.left.size(), shelf.most.size());
  const double *most = shelf.most.data(), *left = profile.left.data();
  double x = -INFINITY;
  size_t b = 0;
#if defined(__SSE2__)
  __m128d x0 = _mm_set1_pd(-INFINITY), x1 = x0;
  for (; b + 4 <= bands; b += 4) {
    x0 = _mm_max_pd(x0, _mm_sub_pd(_mm_loadu_pd(most + b), _mm_loadu_pd(left + b)));
    x1 = _mm_max_pd(x1, _mm_sub_pd(_mm_loadu_pd(most + b + 2), _mm_loadu_pd(left + b + 2)));
  }
  x0 = _mm_max_pd(x0, x1);
  x = std::max(_mm_cvtsd_f64(x0), _mm_cvtsd_f64(_mm_unpackhi_pd(x0, x0)));
#endif
  for (; b < bands; ++b)
    x = std::max(x, most[b] - left[b]);
  return std::max(0.0, x + spacing + kSlack);
}

// Puts `profile` at `x` along `shelf`: each band of the shelf takes the most
// x of the profile's bands beside it and its own (minus infinity where the
// profile is absent changes nothing), which the shift by `x` keeps most.
void Put(const ShelfProfile& profile, double x, Shelf& shelf)
{
  const int bands = static_cast<int>(shelf.most.size()), own = static_cast<int>(profile.right.size());
  const double* right = profile.right.data();
  double* most = shelf.most.data();
  const int top = std::min(bands, own + 1);
  const auto beside = [&](int c) {
    double m = c < own ? right[c] : -INFINITY;
    if (c > 0)
      m = std::max(m, right[c - 1]);
    if (c + 1 < own)
      m = std::max(m, right[c + 1]);
    return m;
  };
  // Bands with bands beside them on both sides, in a loop free of tests.
  const int inner = std::min(top, own - 1);
  int c = 0;
  for (; c < std::min(1, top); ++c)
    most[c] = std::max(most[c], x + beside(c));
  for (; c < inner; ++c)
    most[c] = std::max(most[c], x + std::max(std::max(right[c - 1], right[c]), right[c + 1]));
  for (; c < top; ++c)
    most[c] = std::max(most[c], x + beside(c));
}

// The turns a piece stands in along a shelf of a page `width` x `height`,
// into `angles` (a half turn of each goes too), and the tallest it stands
// in them, into `tall`: its long axis straight up where it fits so, the
// narrowest it stands; else as it was cut to fit, its longer side across
// the shelf where it fits so, and leaning the other way too, so that it can
// lean as the one before it does (a curved piece is nearly the same both
// ways round).
// Returns how many: none when it fits no way. The upright turn is
// `upright`, which takes `upright_extent`: the same on any page.
int Stances(const Eigen::MatrixX2d& outline, double upright, const Eigen::Vector2d& upright_extent,
            double width, double height, std::vector<Eigen::Vector2d>& P, double (&angles)[2], double& tall)
{
  int count = 0;
  tall = 0;
  const auto stand_with = [&](double angle, const Eigen::Vector2d& extent) {
    if (!Fits(extent, width, height))
      return false;
    angles[count++] = angle;
    tall = std::max(tall, extent.y());
    return true;
  };
  const auto stand = [&](double angle) {
    Eigen::Vector2d low, high;
    TurnPoints(outline, angle, P, low, high);
    return stand_with(angle, high - low);
  };
  if (stand_with(upright, upright_extent))
    return count;
  const Eigen::Vector2d size = outline.colwise().maxCoeff().transpose();
  const bool as_cut = Fits(size, width, height), turned = Fits(size, height, width);
  if (!as_cut && !turned)
    return 0;
  const double angle = turned && (!as_cut || size.x() > size.y()) ? kPi / 2 : 0;
  stand(angle);
  stand(angle - 2 * LongAxisLean(outline, angle));
  return count;
}

// PackProfiles with the shelves running along the x of `width` x `height`,
// each piece standing upright as `stands` says.
int PackAlong(const std::vector<Eigen::MatrixX2d>& outlines, const std::vector<UprightStand>& stands,
              double width, double height, double spacing, int most_pages, const std::atomic<int>* bound,
              std::vector<NestPlacement>& placements)
{
  const int n = static_cast<int>(outlines.size());
  const double band = spacing;
  std::vector<Eigen::Vector2d> P;
  std::vector<double> tall(n);
  std::vector<std::array<double, 2>> angles(n);
  std::vector<int> stances(n);
  for (int i = 0; i < n; ++i) {
    double a[2];
    stances[i] = Stances(outlines[i], stands[i].angle, stands[i].extent, width, height, P, a, tall[i]);
    if (stances[i] == 0)
      return -1;
    angles[i] = {a[0], a[1]};
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return tall[a] > tall[b]; });
  std::vector<Shelf> shelves; // of the last page
  ShelfProfile turns[4];
  const ShelfProfile* stance[4];
  int pages = 0;
  for (const int i : order) {
    const int count = 2 * stances[i];
    for (int k = 0; k < count; k += 2) {
      const double angle = angles[i][k / 2];
      // Where it fits so, a piece stands upright first.
      const ShelfProfile* made = &turns[k];
      if (stands[i].both_ways && k == 0) {
        assert(angle == stands[i].angle);
        made = &stands[i].profile;
      } else {
        MakeProfile(outlines[i], angle, band, P, turns[k]);
      }
      HalfTurn(*made, turns[k + 1]);
      stance[k] = made;
      stance[k + 1] = &turns[k + 1];
    }
    const ShelfProfile* best = nullptr;
    Shelf* on = nullptr;
    double at = INFINITY;
    for (Shelf& shelf : shelves) {
      if (tall[i] > shelf.height + kSlack)
        continue;
      for (int k = 0; k < count; ++k) {
        const ShelfProfile& turn = *stance[k];
        const double x = PlaceAlong(shelf, turn, spacing);
        if (x + turn.width <= width + kSlack && x < at) {
          at = x;
          best = &turn;
        }
      }
      if (best) {
        on = &shelf;
        break;
      }
    }
    if (!on) {
      double y = shelves.empty() ? 0 : shelves.back().y + shelves.back().height + spacing;
      if (pages == 0 || y + tall[i] > height + kSlack) {
        if (++pages > most_pages || (bound && pages > bound->load(std::memory_order_relaxed)))
          return -1;
        shelves.clear();
        y = 0;
      }
      Shelf shelf;
      shelf.y = y;
      shelf.height = tall[i];
      shelf.most.assign(static_cast<size_t>(std::floor(tall[i] / band)) + 2, -INFINITY);
      shelves.push_back(std::move(shelf));
      on = &shelves.back();
      best = stance[0];
      at = 0;
    }
    Put(*best, at, *on);
    placements[i].page = pages - 1;
    placements[i].motion = ComposeRigid(best->turn, Rigid{0, Eigen::Vector2d(at, on->y)});
  }
  return pages;
}

} // namespace

void StandUpright(const Eigen::MatrixX2d& outline, double width, double height, double spacing,
                  UprightStand& stand)
{
  std::vector<Eigen::Vector2d> P;
  stand.angle = -LongAxisLean(outline, 0);
  Eigen::Vector2d low, high;
  TurnPoints(outline, stand.angle, P, low, high);
  stand.extent = high - low;
  stand.both_ways = Fits(stand.extent, width, height) && Fits(stand.extent, height, width);
  if (stand.both_ways)
    ProfileOfTurned(P, low, high, stand.angle, spacing, stand.profile);
}

int PackProfiles(const std::vector<Eigen::MatrixX2d>& outlines, double width, double height, double spacing,
                 int most_pages, std::vector<NestPlacement>& placements, Workers* workers,
                 const std::atomic<int>* bound)
{
  assert(spacing > 0);
  const int n = static_cast<int>(outlines.size());
  // Each piece upright, its long axis straight up, whatever the page; a
  // piece that stands so both ways round the page is measured so once for
  // both. The pieces side by side, as everything below.
  std::vector<UprightStand> stands(n);
  InRanges(
      n, kPiecesPerThread,
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
          StandUpright(outlines[i], width, height, spacing, stands[i]);
      },
      workers);
  return PackProfiles(outlines, stands, width, height, spacing, most_pages, placements, workers, bound);
}

int PackProfiles(const std::vector<Eigen::MatrixX2d>& outlines, const std::vector<UprightStand>& stands,
                 double width, double height, double spacing, int most_pages,
                 std::vector<NestPlacement>& placements, Workers* workers, const std::atomic<int>* bound)
{
  assert(spacing > 0 && stands.size() == outlines.size());
  const int n = static_cast<int>(outlines.size());
  placements.assign(n, NestPlacement());
  // Across the page and down it: down, shelves along the x of a page
  // turned a quarter, then the page turned back. Many pieces are packed
  // both ways side by side; few, one after the other, down stopping once
  // it would take as many pages as across.
  std::vector<NestPlacement> turned(n);
  int across = -1, down = -1;
  const auto pack = [&](bool along_x, int most) {
    if (along_x)
      across = PackAlong(outlines, stands, width, height, spacing, most, bound, placements);
    else
      down = PackAlong(outlines, stands, height, width, spacing, most, bound, turned);
  };
  if (n >= kPiecesPerThread) {
    InRanges(
        2, 1,
        [&](int begin, int end) {
          for (int k = begin; k < end; ++k)
            pack(k == 0, most_pages);
        },
        workers);
  } else {
    pack(true, most_pages);
    pack(false, across > 0 ? std::min(most_pages, across - 1) : most_pages);
  }
  if (down > 0 && (across < 0 || down < across)) {
    const Rigid back{-kPi / 2, Eigen::Vector2d(0, height)};
    for (int i = 0; i < n; ++i)
      placements[i] = NestPlacement{turned[i].page, ComposeRigid(turned[i].motion, back)};
    return down;
  }
  return across;
}
