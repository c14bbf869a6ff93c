// What every page carries in the band at its bottom: the design and the
// command line that makes it again, the check lines, the page count and the
// legend. The band's height is fixed, whatever the texts say, so that the
// same cone gives the same pages whatever its file is called.
#ifndef PELVANOR_PAGE_TEXTS_H
#define PELVANOR_PAGE_TEXTS_H

#include <string>
#include <vector>

#include "SheetOptions.h"
#include "Sheets.h"

// Size of the page texts, mm: above 8 pt (2.82 mm), so that print at home
// reads them.
constexpr double kPageTextSize = 2.9;

// `text` broken into lines of at most `width` mm of characters `size` mm
// large at spaces (each line keeps the space it broke at, so the lines
// joined give `text` back), a word longer than a line broken inside but
// never inside a character, into `lines`.
void WrapText(const std::string& text, double width, double size, std::vector<std::string>& lines);

// WrapText at 2.5 mm, the size the design line had while it took as many
// lines as it needed; its lines and their count. The band no longer wraps
// the design this way.
void WrapDesign(const std::string& design, double width, std::vector<std::string>& lines);
int DesignLines(const std::string& design, double width);

// Characters of the page texts that one line of the band holds on the
// printable width of `options`.
int PageLineCharacters(const SheetOptions& options);

// Height of the band at the page's bottom, inside the margins, that the page
// texts take: the same for all options, so that every check of the options
// and the layout agree on it.
double TextBand(const SheetOptions& options);

// The band of page `page` of `pages` on the paper of `options`, into
// `sheet`'s marks, texts and legend, replaced whole: from the bottom up the
// command line and the design (or the design on both lines when there is
// no command line), each cut short with "…" rather than wrapped; the 50 mm
// and 1 inch check lines; the legend and "page N of M".
void MakePageTexts(const SheetOptions& options, int page, int pages, SheetPage& sheet);

#endif
