/*
 * Compares two designs field by field and derives the output format from the end of the design's
 * path. Nothing is kept between calls: each answer depends on the arguments alone.
 */
#include "Design.h"

#include <cctype>

namespace {

bool EndsWith(const std::string& path, const std::string& extension)
{
  // Without this check a path shorter than the extension would make the unsigned subtraction below
  // wrap around.
  if (path.size() < extension.size())
    return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    // Only the path's letter is lowered, so `extension` must come in lower case: "CONE.PDF"
    // matches ".pdf", but nothing matches ".PDF". The unsigned char cast keeps bytes above 127
    // valid for tolower.
    const char c = path[path.size() - extension.size() + i];
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(c))) != extension[i])
      return false;
  }
  return true;
}

bool SameSheet(const SheetOptions& a, const SheetOptions& b)
{
  return a.paper_name == b.paper_name && SameValue(a.paper_width, b.paper_width) &&
         SameValue(a.paper_height, b.paper_height) && SameValue(a.margin, b.margin) &&
         SameValue(a.glue, b.glue) && a.design == b.design && a.command == b.command;
}

} // namespace

bool SameDesign(const Design& a, const Design& b)
{
  return SameShape(a.strip, b.strip) && SameSheet(a.sheet, b.sheet) && a.pieces == b.pieces &&
         a.page_options_given == b.page_options_given && a.overview == b.overview && a.path == b.path &&
         a.max_pages == b.max_pages && a.image == b.image && a.image_fit == b.image_fit;
}

TemplateFormat FormatOf(const Design& design)
{
  if (EndsWith(design.path, ".pdf"))
    return TemplateFormat::kPdf;
  if (EndsWith(design.path, ".svg"))
    return TemplateFormat::kSvg;
  if (EndsWith(design.path, ".dxf"))
    return TemplateFormat::kDxf;
  return design.pieces || design.page_options_given ? TemplateFormat::kPostScriptPages
                                                    : TemplateFormat::kOnePage;
}
