#include "Figures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr int kConsoleDigits = 6;
constexpr int kMostDigits = 17; // enough for any double to read back as itself

// `value` (positive) at `digits` significant digits, rounded toward the
// side `toward` (-1 down, 1 up) when the nearest figure lies on the other.
std::string Rounded(double value, int digits, int toward)
{
  if (!(std::isfinite(value) && value > 0))
    return Figure(value, digits);
  char scientific[64];
  std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
  const double nearest = std::strtod(scientific, nullptr);
  if ((toward < 0 && nearest <= value) || (toward > 0 && nearest >= value))
    return Figure(value, digits);
  // The mantissa's digits as a whole number, one unit of its last digit
  // further, at the power of ten of that digit.
  const char* e = std::strchr(scientific, 'e');
  const int exponent = std::atoi(e + 1) - (digits - 1);
  std::string mantissa;
  for (const char* c = scientific; c < e; ++c)
    if (*c != '.')
      mantissa += *c;
  long long moved_mantissa = std::atoll(mantissa.c_str()) + toward;
  int moved_exponent = exponent;
  // Down from 1000...: the figure below has a nine more, a digit lower.
  if (moved_mantissa < static_cast<long long>(std::pow(10.0, digits - 1))) {
    moved_mantissa = moved_mantissa * 10 + 9;
    --moved_exponent;
  }
  char moved[64];
  std::snprintf(moved, sizeof moved, "%llde%d", moved_mantissa, moved_exponent);
  return Figure(std::strtod(moved, nullptr), digits);
}

} // namespace

std::string Figure(double value, int digits)
{
  std::ostringstream out;
  out.precision(digits);
  out << value;
  return out.str();
}

int DistinctDigits(double a, double b)
{
  for (int digits = kConsoleDigits; digits < kMostDigits; ++digits)
    if (Figure(a, digits) != Figure(b, digits))
      return digits;
  return a == b ? kConsoleDigits : kMostDigits;
}

std::string FigureDown(double value, int digits)
{
  return Rounded(value, digits, -1);
}

std::string FigureUp(double value, int digits)
{
  return Rounded(value, digits, 1);
}

std::string ExactFigure(double value)
{
  for (int digits = kConsoleDigits; digits < kMostDigits; ++digits) {
    const std::string figure = Figure(value, digits);
    if (std::strtod(figure.c_str(), nullptr) == value || !std::isfinite(value))
      return figure;
  }
  return Figure(value, kMostDigits);
}
