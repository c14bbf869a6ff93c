// Everything a user chooses: the cone and its cut, the paper of the pages,
// and the template's file. The command line makes one, the window edits one,
// and the strip and every file are made from one.
#ifndef PELVANOR_DESIGN_H
#define PELVANOR_DESIGN_H

#include <string>

#include "ConePicture.h"
#include "SheetOptions.h"
#include "StripShape.h"

struct Design {
  StripShape strip;
  // Paper, margin and glue of the pages; their design line is made from the
  // rest of the design whenever the pages are.
  SheetOptions sheet;
  bool pieces = false;             // -pieces: a PostScript name is written on pages too
  bool page_options_given = false; // paper, margin or glue chosen: PostScript on pages too
  bool overview = true;            // -nooverview: no overview of the pieces
  std::string path = "test.ps";    // the template's file; its name picks the format
  // -maxpages: the most pages a template may take by its estimate (and ten
  // times as many pieces); a larger one is refused before it is laid out.
  int max_pages = 1000;
  // -image: the picture printed on every piece and wound with the strip
  // ("" for none), and how it covers the cone (-image-fit).
  std::string image;
  PictureFit image_fit = PictureFit::kStretch;
};

// Whether `a` and `b` are the same design, value for value.
bool SameDesign(const Design& a, const Design& b);

enum class TemplateFormat { kOnePage, kPostScriptPages, kPdf, kSvg, kDxf };

// The format for the design's file: its extension (.pdf, .svg, .dxf, in any
// case), else PostScript, on pages when -pieces or a page option was given,
// else the one-page cutout.
TemplateFormat FormatOf(const Design& design);

#endif
