// The template as pages to print: PDF, and PostScript for printers that
// take it directly. Both draw the same pages the same way.
#ifndef PELVANOR_PDF_WRITER_H
#define PELVANOR_PDF_WRITER_H

#include <string>

#include "Sheets.h"

// Draws each page of `sheets` (which SheetsAreDrawable accepts) on a PDF
// page of the paper's size. Output: `content`, the whole file, replaced.
// Returns false with cairo's reason in `error` (and no content) when it
// fails.
bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error);

// The same pages as WritePdfSheets in one DSC-conforming level 2 PostScript
// file that sets each page's size for the printer. Output and result as for
// WritePdfSheets.
bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error);

#endif
