// The template of the strip now built, in the format its file name asks for,
// written the one safe way every format shares.
#ifndef PELVANOR_TEMPLATE_H
#define PELVANOR_TEMPLATE_H

#include <string>
#include <vector>

#include "Sheets.h"

enum class TemplateFormat { kOnePage, kPostScriptPages, kPdf, kSvg, kDxf };

// The format for `path`: its extension (.pdf, .svg, .dxf, in any case), else
// PostScript, on pages when -pieces or a page option was given, else the
// one-page cutout.
TemplateFormat FormatOf(const std::string& path);

// The command line that makes this template again, from the program's
// parameters and options, and `path`.
std::string CommandLineFor(const std::string& path);

// The design line printed on every page: circumferences, height, cut angle,
// mode, gap, paper, and CommandLineFor(path).
std::string DesignLine(const std::string& path);

// The pages of the strip now built (V, Vuv and its `outline`) on the
// program's paper, with the design line for `path`. No pages for a strip
// without an outline.
void MakeCurrentSheets(const std::vector<int>& outline, const std::string& path, Sheets& sheets);

// Writes the template of the strip now built to `path`: the one-page cutout,
// or the pages in PostScript, PDF, SVG or DXF. Prints "Wrote ..." and the
// strip's facts, or "[ERROR] " lines; `report` gets the first line printed
// ("" when there is no strip, which the builder has already reported).
// Returns whether the file was written.
bool WriteTemplate(const std::string& path, const std::vector<int>& outline, std::string& report);

// The strip's facts as one console line.
std::string FactsLine(const std::vector<int>& outline);

#endif
