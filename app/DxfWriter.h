// The template as one DXF drawing, for laser cutters and CAD programs.
#ifndef PELVANOR_DXF_WRITER_H
#define PELVANOR_DXF_WRITER_H

#include <string>

#include "ContentSink.h"
#include "Sheets.h"

class DL_Dxf;
class DL_WriterA;

// Draws all pages of `sheets` (which SheetsAreDrawable accepts) side by side
// in one DXF R12 drawing in mm, y up, into `put` as it goes: each piece's
// cut as one closed polyline on layer CUT, folds on FOLD, marks, texts, page
// frames, the legend and the overview on MARKS; the texts in ASCII, as R12
// readers expect, whatever they hold, and none longer than they take. Tints
// are left out: R12 has no hatch, and the filled SOLIDs it has would be cut
// or engraved by laser software that takes every shape for a path. Returns
// false when `put` refused a part, or with the reason in `error` when the
// DXF library could not start.
bool WriteDxfSheets(const Sheets& sheets, const ContentSink& put, std::string& error);

// The same whole, into `content`, replaced; no content when it fails.
bool WriteDxfSheets(const Sheets& sheets, std::string& content, std::string& error);

// The drawing of `sheets` through `dxf` into `dw`, whatever `dw` writes to,
// from the header to the end of the file: what WriteDxfSheets puts.
void DrawDxf(const Sheets& sheets, DL_Dxf& dxf, DL_WriterA& dw);

#endif
