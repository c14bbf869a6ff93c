// Cutting the flat strip across, along its rungs, into pieces that each fit
// a box in some turn.
#ifndef PELVANOR_STRIP_CUTS_H
#define PELVANOR_STRIP_CUTS_H

#include <Eigen/Core>
#include <atomic>
#include <memory>
#include <vector>

#include "SheetGeometry.h"

class Workers;

// What glue adds around the rims, in mm on the page: for each upper rim point
// the outward unit normal (zero where it is undefined), whether the next
// turn lies on it there (so a flap goes there) and how wide a flap may be
// there; the rung directions toward higher rungs; the glue width. Without
// glue (a width not positive) only the width: nothing reads the others.
struct StripGlue {
  double width = 0;
  Eigen::MatrixX2d upper_normal; // one row per rung
  std::vector<char> flap;        // one per upper rim point
  // The glue width, or where the rim curls toward its flap (round a pointed
  // end) half its radius of curvature: a flap as wide as that radius would
  // fold its edge over itself, and past it reach across the turn.
  Eigen::VectorXd flap_most;
  Eigen::MatrixX2d forward;       // unit, across each rung toward the next
  Eigen::VectorXd upper_distance; // arc length along the upper rim from rung 0
};

// Glue of `rims` (with their heights) for flaps and tabs `width` mm wide,
// into `glue`. Upper rim point j lies on the cone's top end when its height
// is at least `top` (cm, the height less the gap, to rounding).
void MakeStripGlue(const StripRims& rims, double top, double width, StripGlue& glue);

// One piece as cut: rungs `a` to `b`, and how it turns into its box.
struct PieceCut {
  int a = 0, b = 0;
  BoxFit fit; // of the piece's rims, flaps and join tab
};

// How far the strip's points reach in sampled directions, kept per block of
// rungs so that a piece's reach is a few maxima away. Direction k of
// 2 * kSupportTurns lies at angle k * pi / kSupportTurns; a piece turned onto
// one of them truly fits when its reaches say so, with no hull to rebuild.
constexpr int kSupportTurns = 64;  // sampled directions per half turn
constexpr int kSupportFine = 16;   // rungs per fine block
constexpr int kSupportCoarse = 64; // rungs per coarse block
// Rungs over which the strip's heading is taken: finer than a fine block,
// since a piece's end is found rung by rung within one.
constexpr int kHeadingRungs = 8;
using Support = Eigen::Matrix<double, 2 * kSupportTurns, 1>;
struct SupportMaking;
struct StripSupport {
  Eigen::Matrix<double, 2, 2 * kSupportTurns> directions; // unit, one column each
  Eigen::MatrixXd fine, coarse; // one column per whole block: the most p . direction over its points
  // The direction of the strip's middle over each kHeadingRungs rungs, in
  // radians, counted on as it turns (not reduced to one turn).
  Eigen::VectorXd heading;
  double widest = 0; // the longest rung's length (mm), measured with the headings
  // While its blocks are still being made beside the passes over them
  // (StartStripSupport), what they are made by: a pass makes, or waits
  // for, each block it reaches before reading it. None once all are made.
  SupportMaking* making = nullptr;
};

// A strip's support whose blocks are made by whoever reaches them first:
// chunks of kSupportChunk coarse blocks (with their fine blocks), claimed
// in the strip's order, each marked once made.
constexpr int kSupportChunk = 16;
struct SupportMaking {
  const StripRims* rims = nullptr;
  const StripGlue* glue = nullptr;
  StripSupport* support = nullptr;
  int groups = 0; // of fine blocks, one group to a coarse block
  int chunks = 0;
  std::atomic<int> next{0};
  std::unique_ptr<std::atomic<bool>[]> made;
};

// A strip that curls round (many thin turns of a cone, each a little off
// its mantle) would lie over itself within a piece that turns a full turn:
// no piece turns more than this (radians).
constexpr double kMostPieceTurning = 5.2; // 298 degrees

// How far the strip's middle turns from rung `a` to rung `b` (radians,
// either way), to kHeadingRungs rungs: what keeps a piece from lying over
// itself.
double PieceTurning(const StripSupport& support, int a, int b);

// Reaches of the points of `rims` with `glue` (both rims and the outer edge
// of each flap, full width; tabs aside) over each whole block of rungs, into
// `support`. Linear. On `workers`' threads when given.
void MakeStripSupport(const StripRims& rims, const StripGlue& glue, StripSupport& support,
                      Workers* workers = nullptr);

// MakeStripSupport begun: `support` with its directions and headings (on
// `workers`' threads when given) and room for its blocks, which are left
// to be made beside the passes over them, as `making` (support.making)
// says. The passes make the blocks they reach first; MakeSupportChunks
// makes the others, and FinishStripSupport any left. `rims`, `glue` and
// `making` must outlive the making.
void StartStripSupport(const StripRims& rims, const StripGlue& glue, StripSupport& support,
                       SupportMaking& making, Workers* workers = nullptr);

// Makes the chunks of `making` that nobody has claimed, till none is left.
void MakeSupportChunks(SupportMaking& making);

// Makes whatever of `support` is left to make, once nothing else makes
// any: then it is as MakeStripSupport makes it, its making done.
void FinishStripSupport(StripSupport& support);

// The width and the length of strip that a piece's number needs at its least
// size, with room round it (mm): an end piece narrower than this all along
// reaches back into the wider strip before it.
constexpr double kEndRoom = 8;

// Cuts the strip from rung 0 to its last rung into consecutive pieces, each
// as long as still fits `box_width` x `box_height` turned onto a sampled
// direction with its glue, into `cuts`. A piece of one step that does not
// fit stays one step with a fit that does not fit (the caller tiles it).
// Each piece grows by coarse blocks, then fine ones, then rungs: linear in
// the rungs, `support` shared by every box tried. What is left for the last
// piece is shared with the piece before it, as evenly as the box allows,
// when it is much shorter: no sliver at the strip's end. Once `stop` (when
// given) is set, no more pieces are cut: the cuts are left unfinished, for
// a caller that no longer wants them.
void CutStrip(const StripRims& rims, const StripGlue& glue, const StripSupport& support, double box_width,
              double box_height, std::vector<PieceCut>& cuts, const std::atomic<bool>* stop = nullptr);

// As CutStrip, over rungs [`first`, `last`] alone as if they were all the
// strip but for the tabs, and the end left as it falls: what a stretch of a
// long strip would be cut to, for an estimate of the whole.
void CutStretch(const StripRims& rims, const StripGlue& glue, const StripSupport& support, double box_width,
                double box_height, int first, int last, std::vector<PieceCut>& cuts,
                const std::atomic<bool>* stop = nullptr);

// As above, with the support made for this call alone.
void CutStrip(const StripRims& rims, const StripGlue& glue, double box_width, double box_height,
              std::vector<PieceCut>& cuts);

// What pieces cut evenly share alike: their area, or their length along
// the strip's middle.
enum class EvenShare { kArea, kLength };

// Running totals of `share` along the strip, one per rung from 0 at rung 0,
// into `totals`: what CutStripEvenly divides.
void ShareTotals(const StripRims& rims, EvenShare share, Eigen::VectorXd& totals);

// Cuts the strip into `pieces` consecutive pieces with about the same of
// the running totals `totals` (ShareTotals) each, fitted to `box_width` x
// `box_height` as CutStrip fits them, into `cuts`: like pieces nest against
// each other where the longest ones leave a short one over, and shorter
// ones stack in rows. Returns whether every piece fits; linear in the
// rungs.
bool CutStripEvenly(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
                    const Eigen::VectorXd& totals, double box_width, double box_height, int pieces,
                    std::vector<PieceCut>& cuts);

// As CutStrip, but pieces fit a box of `across` x `across` tiles of
// `box_width` x `box_height` that overlap by `overlap`.
void CutStripForTiles(const StripRims& rims, const StripGlue& glue, const StripSupport& support,
                      double box_width, double box_height, double overlap, int across,
                      std::vector<PieceCut>& cuts);

#endif
