// The problems the geometry reports, in words: for the command line, which
// names its options, and for the window's panel, which names its fields.
#ifndef PELVANOR_PROBLEM_WORDS_H
#define PELVANOR_PROBLEM_WORDS_H

#include <string>

#include "OutlineCheck.h"
#include "SheetOptions.h"
#include "StripProblem.h"

// Who reads the words: the console of a command line (and its keys), or the
// panel.
enum class Reader { kCommandLine, kPanel };

// "Cannot build the strip: " and why, as `reader` reads it; "" for no fault.
std::string ProblemWords(const StripProblem& problem, Reader reader = Reader::kCommandLine);

// Why `options` make no sheets, as `reader` reads it: starting with the
// option (-paper=A4: ...) or the field (Paper A4: ...); "" for no fault.
std::string ProblemWords(const SheetProblem& problem, const SheetOptions& options,
                         Reader reader = Reader::kCommandLine);

// Why a template whose strip folds over itself, or whose piece outline is
// not simple, is not written, after "Cannot write the template to ...: ";
// "" for no fault.
std::string ProblemWords(const OutlineProblem& problem);

#endif
