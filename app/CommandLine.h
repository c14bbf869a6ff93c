#ifndef PELVANOR_COMMAND_LINE_H
#define PELVANOR_COMMAND_LINE_H

#include "Console.h"
#include "Design.h"

// What a command line asks for: the design, how the run goes, and what
// reading it had to say.
struct CommandLineRun {
  Design design;
  bool noviewer = false; // write the template and end, without the window
  bool refused = false;  // an option's value was refused: no file is written
  ConsoleLines lines;    // the usage text, warnings and [ERROR] lines, in order
};

// Reads "circumference1 circumference2 height cut_angle outputfile [flags]"
// into a design, the defaults where nothing is given. With fewer than five
// arguments the lines are the usage text and nothing else is read. Numbers
// are taken as atof takes them; one that is not wholly a number gets a
// warning, and one comma between digits is read as the decimal point, with a
// warning. A cut angle of exactly -1 radian asks for the plain ring.
CommandLineRun ReadCommandLine(int argc, const char* const* argv);

// For a command line of only -h, -help or --help: the usage text and the
// options into `lines`; of only --version: the version. Returns whether it
// answered, in which case the run has nothing more to do.
bool AnswerAlone(int argc, const char* const* argv, ConsoleLines& lines);

#endif
