// The template as one SVG drawing, for cutting machines and laser software.
#ifndef PELVANOR_SVG_WRITER_H
#define PELVANOR_SVG_WRITER_H

#include <string>

#include "Sheets.h"

// Draws all pages of `sheets` (which SheetsAreDrawable accepts) side by side
// in one SVG at true size, in mm. Each page is a group `page-N`; in it a layer
// `cut-N` holds one closed path per piece, and a layer `marks-N` everything
// else. Output: `content`, the whole file, replaced.
void WriteSvgSheets(const Sheets& sheets, std::string& content);

#endif
