// One console line on standard output: the parts in the stream's default
// number format, a newline, and a flush, so that lines reach a pipe or a
// terminal as they happen.
#ifndef PELVANOR_CONSOLE_H
#define PELVANOR_CONSOLE_H

#include <iostream>

template <typename... Parts> void PrintLine(const Parts&... parts)
{
  (std::cout << ... << parts) << '\n' << std::flush;
}

#endif
