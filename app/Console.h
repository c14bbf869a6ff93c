// Console lines: what the program says, one line each, on standard output.
// Functions that have something to say return their lines; the caller
// prints them, through Print alone.
#ifndef PELVANOR_CONSOLE_H
#define PELVANOR_CONSOLE_H

#include <sstream>
#include <string>
#include <vector>

using ConsoleLines = std::vector<std::string>;

// The parts as one line, numbers in the stream's default format.
template <typename... Parts> std::string Line(const Parts&... parts)
{
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// Each of `lines` with a newline, flushed, so that lines reach a pipe or a
// terminal as they happen.
void Print(const ConsoleLines& lines);

#endif
