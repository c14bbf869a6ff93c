// Numbers in messages: as many digits as tell a value from its limit, and
// limits rounded toward the side that still works.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "Figures.h"

namespace {

// The expected counts run from 6, kept even for 80 against 81, to 17 for values that part only in
// the last digits of a double. At six digits 41.7350999 and 41.735055588920666 both print as
// 41.7351; the seventh tells them apart.
TEST(Figures, DigitsThatTellAValueFromItsLimit)
{
  const struct {
    double a, b;
    int digits;
  } cases[] = {
      {41.7350999, 41.735055588920666, 7},  {80, 80, 6},         {80, 81, 6},
      {100000.0000001, 100000, 13},         {90.0000001, 90, 9}, {1e-300, 0, 6},
      {0.1, 0.30000000000000004 - 0.2, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(DistinctDigits(c.a, c.b), c.digits);
    // Equal values print alike at whatever count, so the pair 80 and 80 is left out.
    if (c.a != c.b && c.digits < 17) {
      EXPECT_NE(Figure(c.a, c.digits), Figure(c.b, c.digits));
    }
  }
  EXPECT_EQ(Figure(41.7350999, 7), "41.7351");
  EXPECT_EQ(Figure(5.0), "5");
}

TEST(Figures, LimitsRoundTowardTheSideThatWorks)
{
  // The nearest seven-digit figure, 41.73506, lies above the value, so rounding down takes one
  // step back and rounding up keeps it.
  EXPECT_EQ(FigureDown(41.735055588920666, 7), "41.73505");
  EXPECT_EQ(FigureUp(41.735055588920666, 7), "41.73506");
  EXPECT_EQ(FigureDown(41.73509, 7), "41.73509"); // exact: no step
  EXPECT_EQ(FigureUp(0.21943, 2), "0.22");
  EXPECT_EQ(FigureDown(0.21943, 2), "0.21");
  EXPECT_EQ(FigureDown(1.0000001, 6), "1");
  EXPECT_EQ(FigureUp(9.9999999, 6), "10");
  // The nearest figure, 10, is too high, and just below a power of ten the step is finer: 9.99999,
  // not 9.9999.
  EXPECT_EQ(FigureDown(9.9999999, 6), "9.99999");
  for (const double v : {1.23456789, 987654.321, 3.3e-7, 41.625}) {
    for (int digits = 2; digits < 10; ++digits) {
      SCOPED_TRACE(std::to_string(v) + " at " + std::to_string(digits));
      EXPECT_LE(std::strtod(FigureDown(v, digits).c_str(), nullptr), v);
      EXPECT_GE(std::strtod(FigureUp(v, digits).c_str(), nullptr), v);
    }
  }
}

TEST(Figures, AValueAsTyped)
{
  EXPECT_EQ(ExactFigure(5.0000001), "5.0000001");
  EXPECT_EQ(ExactFigure(10), "10");
  EXPECT_EQ(ExactFigure(0.1), "0.1");
  EXPECT_EQ(ExactFigure(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(std::strtod(ExactFigure(1.0 / 3).c_str(), nullptr), 1.0 / 3);
}

} // namespace
