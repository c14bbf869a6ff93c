/*
 * Turns a std::bad_alloc thrown while a template is written into console lines, using `written` to
 * tell a lost file from lost messages.
 */
#include "OutOfMemory.h"

#include <new>

#include "Template.h"

std::string OutOfMemoryLine(const Design& design)
{
  // The one-page cutout gets no advice on cone or paper; the other formats do.
  if (FormatOf(design) == TemplateFormat::kOnePage)
    return "[ERROR] Cannot write the cutout to \"" + design.path + "\": out of memory";
  return "[ERROR] Cannot write the template to \"" + design.path +
         "\": out of memory; a smaller cone, or larger paper, needs less";
}

ConsoleLines WriteTemplateWithinMemory(const Design& design, const Strip& strip, bool& written)
{
  try {
    return WriteTemplate(design, strip, written);
  } catch (const std::bad_alloc&) {
    // Only the lines after the file was written could not be made.
    if (written)
      return {"Wrote " + design.path};
    return {OutOfMemoryLine(design)};
  }
}
