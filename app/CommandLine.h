#ifndef PELVANOR_COMMAND_LINE_H
#define PELVANOR_COMMAND_LINE_H

#include <string>

// Reads "circumference1 circumference2 height cut_angle outputfile [flags]"
// into r1, r2, h, cut_angle, equidistant and `outputfile`. With fewer than
// five arguments it prints the usage text and changes nothing. Numbers are
// taken as atof takes them; one that is not wholly a number gets a warning,
// and one comma between digits is read as the decimal point, with a warning.
void ReadCommandLine(int argc, const char* const* argv, std::string& outputfile);

// For a command line of only -h, -help or --help: prints the usage text and
// the options; of only --version: prints the version. Returns whether it
// answered, in which case the run has nothing more to do.
bool AnswerAlone(int argc, const char* const* argv);

#endif
