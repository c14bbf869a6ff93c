// Running out of memory as a user meets it: a design too large for this
// machine gets one line that says so, and the run goes on, as after any
// other refusal.
#ifndef PELVANOR_OUT_OF_MEMORY_H
#define PELVANOR_OUT_OF_MEMORY_H

#include <string>

#include "Console.h"
#include "Design.h"
#include "Strip.h"

// The line for running out of memory while writing the template of
// `design`: "[ERROR] Cannot write the template to "FILE": out of memory"
// and what needs less, or the cutout's words for the one-page cutout.
std::string OutOfMemoryLine(const Design& design);

// WriteTemplate(design, strip, written), but running out of memory on the
// way (laying out, drawing, writing) gives OutOfMemoryLine instead, with
// nothing written and an earlier file as it was (or only "Wrote FILE" when
// the memory ran out after the file was written). What the writing held is
// free again by then.
ConsoleLines WriteTemplateWithinMemory(const Design& design, const Strip& strip, bool& written);

#endif
