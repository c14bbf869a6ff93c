// The room a text takes on the page, as every writer draws it, and whether
// it lies clear of an outline: what places a text where it can be read.
#ifndef PELVANOR_TEXT_BOXES_H
#define PELVANOR_TEXT_BOXES_H

#include <Eigen/Core>
#include <string>

#include "Sheets.h"

// Characters of `text`, UTF-8: its bytes that start one.
int TextCharacters(const std::string& text);

// `text` cut to at most `characters` characters (at least 1), ending in "…"
// when it was cut; never inside a character.
std::string Shortened(const std::string& text, int characters);

// Width of `t` on the page, mm: 0.6 of its size per character.
double TextWidth(const SheetText& t);

// The corners of the box `t` takes (a quarter of its size below its
// baseline to four fifths above, as wide as TextWidth), grown by
// `clearance` mm on every side, in order round it.
using TextBox = Eigen::Matrix<double, 4, 2>;
TextBox BoxOf(const SheetText& t, double clearance);

// Text `text` of `size` centred on `centre`, reading along the unit vector
// `along` (clockwise angle on a y-down page).
SheetText CentredAt(const std::string& text, double size, const Eigen::Vector2d& centre,
                    const Eigen::Vector2d& along);

// Whether `box` lies wholly inside the closed polygon `P`, whose outline
// neither crosses nor touches it.
bool BoxInside(const TextBox& box, const Eigen::MatrixX2d& P);

// Whether boxes `a` and `b` share any point.
bool BoxesMeet(const TextBox& a, const TextBox& b);

// Whether the segment from `p` to `q` meets `box`.
bool SegmentMeetsBox(const Eigen::Vector2d& p, const Eigen::Vector2d& q, const TextBox& box);

#endif
