/*
 * Reckons the box of a text from fixed shares of its size, with no font measured, and tests such
 * boxes against segments, polygons and each other. The character count gives the width, which both
 * the box and the centring build on, so the two agree. The meeting tests look for an axis on which
 * the projections are apart; touching counts as meeting.
 */
#include "TextBoxes.h"

#include <algorithm>
#include <cmath>

#include "Pi.h"

namespace {

constexpr double kCharWidth = 0.6; // of the size, per character
constexpr double kBelow = 0.25;    // of the size, under the baseline
constexpr double kAbove = 0.8;     // of the size, over the baseline

bool IsLead(char c)
{
  // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Whether the projections of `a` (n points) and of `b` (m points) on `axis`
// are apart.
template <typename A, typename B> bool Apart(const A& a, const B& b, const Eigen::Vector2d& axis)
{
  const Eigen::VectorXd pa = a * axis, pb = b * axis;
  return pa.maxCoeff() < pb.minCoeff() || pb.maxCoeff() < pa.minCoeff();
}

Eigen::Vector2d Normal(const Eigen::Vector2d& d)
{
  return Eigen::Vector2d(-d.y(), d.x());
}

bool Inside(const Eigen::MatrixX2d& P, const Eigen::Vector2d& p)
{
  bool inside = false;
  const Eigen::Index n = P.rows();
  for (Eigen::Index i = 0, j = n - 1; i < n; j = i++) {
    const double yi = P(i, 1), yj = P(j, 1);
    // Equal height counts as not above, so a ray through a corner is not counted twice where the
    // outline passes it, and level edges never reach the division by yi - yj.
    if ((yi > p.y()) != (yj > p.y())) {
      const double x = P(j, 0) + (p.y() - yj) * (P(i, 0) - P(j, 0)) / (yi - yj);
      if (p.x() < x)
        inside = !inside;
    }
  }
  return inside;
}

} // namespace

int TextCharacters(const std::string& text)
{
  return static_cast<int>(std::count_if(text.begin(), text.end(), IsLead));
}

std::string Shortened(const std::string& text, int characters)
{
  characters = std::max(characters, 1);
  if (TextCharacters(text) <= characters)
    return text;
  // Keep characters - 1 of them and the ellipsis.
  size_t end = 0;
  // For "abcdef" and 4 characters the fourth lead byte stops the scan at end = 3, which gives
  // "abc…". Stopping only at lead bytes keeps the cut between characters.
  for (int kept = 0; end < text.size(); ++end)
    if (IsLead(text[end]) && kept++ == characters - 1)
      break;
  return text.substr(0, end) + "\xE2\x80\xA6";
}

double TextWidth(const SheetText& t)
{
  return kCharWidth * t.size * TextCharacters(t.text);
}

TextBox BoxOf(const SheetText& t, double clearance)
{
  const double angle = t.angle * kPi / 180;
  // With y running down the page, angle 0 gives up = (0, -1).
  const Eigen::Vector2d along(std::cos(angle), std::sin(angle)), up(along.y(), -along.x());
  const Eigen::Vector2d start = t.at - along * clearance, end = t.at + along * (TextWidth(t) + clearance);
  const double below = kBelow * t.size + clearance, above = kAbove * t.size + clearance;
  TextBox box;
  box.row(0) = start - up * below;
  box.row(1) = end - up * below;
  box.row(2) = end + up * above;
  box.row(3) = start + up * above;
  return box;
}

SheetText CentredAt(const std::string& text, double size, const Eigen::Vector2d& centre,
                    const Eigen::Vector2d& along)
{
  SheetText t;
  t.text = text;
  t.size = size;
  t.angle = std::atan2(along.y(), along.x()) * 180 / kPi;
  const Eigen::Vector2d up(along.y(), -along.x());
  // The box reaches further above the baseline than below, so the baseline sits under the centre:
  // at size 10 by 2.75 mm, and the box then extends 5.25 mm either way.
  t.at = centre - along * (TextWidth(t) / 2) - up * ((kAbove - kBelow) * size / 2);
  return t;
}

bool SegmentMeetsBox(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const TextBox& box)
{
  Eigen::Matrix<double, 2, 2> segment;
  segment.row(0) = p;
  segment.row(1) = q;
  // Opposite sides of the box are parallel, so two of its edge normals are enough.
  for (int k = 0; k < 2; ++k)
    if (Apart(segment, box, Normal(box.row(k + 1) - box.row(k))))
      return false;
  // A segment of no length has no normal, so the box's own axes decide for it.
  return (q - p).squaredNorm() == 0 || !Apart(segment, box, Normal(q - p));
}

bool BoxesMeet(const TextBox& a, const TextBox& b)
{
  for (int k = 0; k < 2; ++k)
    if (Apart(a, b, Normal(a.row(k + 1) - a.row(k))) || Apart(a, b, Normal(b.row(k + 1) - b.row(k))))
      return false;
  return true;
}

bool BoxInside(const TextBox& box, const Eigen::MatrixX2d& P)
{
  for (int k = 0; k < 4; ++k)
    if (!Inside(P, box.row(k)))
      return false;
  // Four corners inside are not enough: a notch of the outline can still reach into the box
  // between them, so the edges are tested too.
  const Eigen::Vector2d low = box.colwise().minCoeff(), high = box.colwise().maxCoeff();
  const Eigen::Index n = P.rows();
  for (Eigen::Index i = 0; i < n; ++i) {
    const Eigen::Vector2d p = P.row(i), q = P.row((i + 1) % n);
    // Most edges lie far from the box: their bounds tell at once.
    if (std::max(p.x(), q.x()) < low.x() || std::min(p.x(), q.x()) > high.x() ||
        std::max(p.y(), q.y()) < low.y() || std::min(p.y(), q.y()) > high.y())
      continue;
    if (SegmentMeetsBox(p, q, box))
      return false;
  }
  return true;
}
