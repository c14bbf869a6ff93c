// The template as one DXF drawing, for laser cutters and CAD programs.
#ifndef PELVANOR_DXF_WRITER_H
#define PELVANOR_DXF_WRITER_H

#include <string>

#include "Sheets.h"

// Draws all pages of `sheets` (which SheetsAreDrawable accepts) side by side
// in one DXF R12 drawing in mm, y up: each piece's cut as one closed polyline
// on layer CUT, folds on FOLD, marks, texts and page frames on MARKS; the
// texts in ASCII, as R12 readers expect, whatever they hold.
// Output: `content`, the whole file, replaced. Returns false with the reason
// in `error` (and no content) when the DXF library could not write it.
bool WriteDxfSheets(const Sheets& sheets, std::string& content, std::string& error);

#endif
