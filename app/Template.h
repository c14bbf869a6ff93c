// The template of a design, in the format its file name asks for, written
// the one safe way every format shares.
#ifndef PELVANOR_TEMPLATE_H
#define PELVANOR_TEMPLATE_H

#include <string>

#include "Console.h"
#include "Design.h"
#include "Sheets.h"
#include "Strip.h"

// The command line that makes the template of `design` again.
std::string CommandLineFor(const Design& design);

// The design line printed on every page, as one line of UTF-8:
// circumferences, height, cut angle, mode, gap and the paper by its name.
std::string DesignLine(const Design& design);

// The command line printed on every page below the design line, of at most
// `characters` characters: CommandLineFor(design) with the file's base name
// only, that name cut short in its middle with "…" when the line would
// otherwise be longer, and the line's end after it should even that not do.
std::string PageCommandLine(const Design& design, int characters);

// The pages of `strip`, built from `design`, on the design's paper with its
// design line and command line, and the overview unless the design leaves
// it out, into `sheets`. No pages for a strip without an outline. The
// design's sheet options must have passed SheetOptionsProblem.
void MakeDesignSheets(const Design& design, const Strip& strip, Sheets& sheets);

// Writes the template of `strip`, built from `design`, to the design's file:
// the one-page cutout, or the pages in PostScript, PDF, SVG or DXF. Returns
// the lines to print: "Wrote ..." and the strip's facts, or "[ERROR] " lines;
// none when there is no strip (its builder's line says why) or when the
// one-page cutout was written. `written` says whether the file was.
ConsoleLines WriteTemplate(const Design& design, const Strip& strip, bool& written);

// The strip's facts as one console line.
std::string FactsLine(const Design& design, const Strip& strip);

#endif
