// A test's window on the X display: found by its title once it is shown,
// and where it lies. Include it after Xlib, under whatever name Xlib's
// Window goes by there.
#ifndef PELVANOR_TEST_X_WINDOW_H
#define PELVANOR_TEST_X_WINDOW_H

#include <cstring>

// The first shown top-level window of `display` whose title begins with
// `prefix`, or 0 when there is none yet.
inline Window FindShownWindow(Display* display, const char* prefix)
{
  Window found = 0, root_return, parent, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(display, children[i], &name) && name &&
        std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
        XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (name)
      XFree(name);
  }
  if (children)
    XFree(children);
  return found;
}

// Where `window` lies on the screen, and its size.
inline void WindowGeometry(Display* display, Window window, int& x, int& y, int& width, int& height)
{
  XWindowAttributes a;
  XGetWindowAttributes(display, window, &a);
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  width = a.width;
  height = a.height;
}

#endif
