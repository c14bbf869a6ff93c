// The template as one SVG drawing, for cutting machines and laser software.
#ifndef PELVANOR_SVG_WRITER_H
#define PELVANOR_SVG_WRITER_H

#include <string>

#include "ContentSink.h"
#include "PagePictures.h"
#include "Sheets.h"

// Draws all pages of `sheets` (which SheetsAreDrawable accepts) side by side
// in one SVG at true size, in mm, into `put`, a page at a time. Each page is
// a group `page-N` of five layers, in drawing order: `tint-N`, the filled
// tints; `cut-N`, one closed path per piece with id `piece-K` (`piece-K-B2`
// for a tile), the only layer to cut; `fold-N`, the dashed folds, to score;
// `marks-N`, the pieces' marks and texts; and `notes-N`, what belongs to no
// piece: the page's frame, check lines and texts, the legend and the
// overview. Every path and text of a piece carries `data-piece="K"`; nothing
// in `notes-N` does. With a `picture`, a layer `print-N` comes first, under
// the cut layer, as a print-then-cut machine reads it: one JPEG <image>
// per piece (and region of a tile) clipped to its outline grown by the
// bleed, each carrying `data-piece="K"`. Returns false when `put` refused a
// part.
bool WriteSvgSheets(const Sheets& sheets, const ContentSink& put, const TemplatePicture* picture);

// The same whole, into `content`, replaced.
void WriteSvgSheets(const Sheets& sheets, std::string& content, const TemplatePicture* picture);

// The same without a picture.
bool WriteSvgSheets(const Sheets& sheets, const ContentSink& put);
void WriteSvgSheets(const Sheets& sheets, std::string& content);

#endif
