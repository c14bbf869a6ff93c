// Numbers as the console writes them, with as many more digits as it takes
// to tell a value from the limit it is measured against: a message that
// says 41.7351 is more than 41.7351 says nothing true.
#ifndef PELVANOR_FIGURES_H
#define PELVANOR_FIGURES_H

#include <string>

// The fewest significant digits, from the console's six up to seventeen, at
// which `a` and `b` are written differently; six when they are the same
// value.
int DistinctDigits(double a, double b);

// `value` written with `digits` significant digits, trailing zeros dropped,
// as the console writes numbers.
std::string Figure(double value, int digits = 6);

// The same for a positive `value`, rounded down instead of to the nearest:
// a limit a value must stay below, written so that what lies below the
// figure lies below the limit too.
std::string FigureDown(double value, int digits);

// The same rounded up: a limit a value must stay above.
std::string FigureUp(double value, int digits);

// `value` with the fewest digits (six at least) that read back as `value`
// itself: a value the user typed, as typed.
std::string ExactFigure(double value);

#endif
