// The template as pages to print: PDF, and PostScript for printers that
// take it directly. Both draw the same pages the same way.
#ifndef PELVANOR_PDF_WRITER_H
#define PELVANOR_PDF_WRITER_H

#include <string>

#include "ContentSink.h"
#include "PagePictures.h"
#include "Sheets.h"

// Draws each page of `sheets` (which SheetsAreDrawable accepts) on a PDF
// page of the paper's size, into `put` as cairo writes it, a page at a
// time; the file asks viewers to print it without scaling. Returns false
// with cairo's reason in `error` when it fails (or none when `put` refused
// a part). With a `picture`, every piece prints it under its lines.
bool WritePdfSheets(const Sheets& sheets, const ContentSink& put, std::string& error,
                    const TemplatePicture* picture);

// The same pages as WritePdfSheets in one DSC-conforming level 2 PostScript
// file that sets each page's size for the printer. Output and result as for
// WritePdfSheets.
bool WritePostScriptSheets(const Sheets& sheets, const ContentSink& put, std::string& error,
                           const TemplatePicture* picture);

// The same whole, into `content`, replaced; no content when they fail.
bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error,
                    const TemplatePicture* picture);
bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error,
                           const TemplatePicture* picture);

// The same without a picture.
bool WritePdfSheets(const Sheets& sheets, const ContentSink& put, std::string& error);
bool WritePostScriptSheets(const Sheets& sheets, const ContentSink& put, std::string& error);
bool WritePdfSheets(const Sheets& sheets, std::string& content, std::string& error);
bool WritePostScriptSheets(const Sheets& sheets, std::string& content, std::string& error);

#endif
