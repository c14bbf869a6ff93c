/*
 * Sends finished lines to standard output in order; an empty list prints nothing.
 */
#include "Console.h"

#include <iostream>

void Print(const ConsoleLines& lines)
{
  for (const std::string& line : lines)
    std::cout << line << '\n' << std::flush;
}
