// A window as the program has it at start-up, for the tests of what keys,
// commands and the panel do to it, without opening it.
#ifndef PELVANOR_TEST_WINDOW_FIXTURE_H
#define PELVANOR_TEST_WINDOW_FIXTURE_H

#include <memory>

#include "Design.h"
#include "Pi.h"
#include "Window.h"

// The design of a cone `c1` and `c2` cm round at its ends, `h` cm high,
// cut at `degrees`.
inline Design ConeDesign(double c1, double c2, double h, double degrees)
{
  Design d;
  d.strip.r1 = c1 / (2 * kPi);
  d.strip.r2 = c2 / (2 * kPi);
  d.strip.h = h;
  d.strip.cut_angle = degrees * kPi / 180;
  return d;
}

// The strip of `design` built, unrolled and handed to the viewer.
inline std::unique_ptr<Window> StartUpWindow(const Design& design = Design())
{
  auto window = std::make_unique<Window>();
  window->design = design;
  Settle(*window, true);
  return window;
}

// Replaces the window's strip by a copy whose vertices are all zero, so
// that a test sees whether the next step builds it anew.
inline void ZeroTheStrip(Window& window)
{
  auto zeroed = std::make_shared<Strip>(*window.strip);
  zeroed->V.setZero();
  window.strip = zeroed;
}

#endif
