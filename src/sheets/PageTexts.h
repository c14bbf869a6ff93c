// The texts every page carries in the band at its bottom: the check line,
// the page count and the design line.
#ifndef PELVANOR_PAGE_TEXTS_H
#define PELVANOR_PAGE_TEXTS_H

#include <string>
#include <vector>

#include "SheetOptions.h"
#include "Sheets.h"

// `design` broken into lines of at most `width` mm at spaces (each line
// keeps the space it broke at, so the lines joined give `design` back), a
// word longer than a line broken inside, into `lines`.
void WrapDesign(const std::string& design, double width, std::vector<std::string>& lines);

// Lines the design text takes on a printable width of `width` mm.
int DesignLines(const std::string& design, double width);

// Height of the band at the page's bottom, inside the margins, that the page
// texts take for `options`.
double TextBand(const SheetOptions& options);

// The check line, "page `page` of `pages`" and the design line of `options`
// into `sheet`'s marks and texts, replaced whole.
void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet);

#endif
