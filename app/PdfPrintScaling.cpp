#include "PdfPrintScaling.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr long long kHistory = 64; // bytes kept before what is new, for a word that parts spans
// A catalog object and the file's end from its trailer on are a few lines
// long; words that look like theirs and run on longer are in other data.
constexpr long long kLongest = 1 << 16;

// Where `pattern` next starts in the window at or after the absolute offset
// `from`, as an absolute offset, or -1.
long long Find(const PdfTail& tail, const char* pattern, long long from)
{
  const long long at = std::max(from - tail.window_start, 0LL);
  const size_t found = tail.window.find(pattern, static_cast<size_t>(at));
  return found == std::string::npos ? -1 : tail.window_start + static_cast<long long>(found);
}

// The dictionary of `text`, from its first "<<" to its last ">>", without
// that ">>", into `open`.
bool OpenDictionary(const std::string& text, std::string& open)
{
  const size_t close = text.rfind(">>");
  const size_t start = text.find("<<");
  if (start == std::string::npos || close == std::string::npos || close < start)
    return false;
  open = text.substr(start, close - start);
  return true;
}

std::string Offset(long long at)
{
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010lld", at);
  return entry;
}

} // namespace

void ReadPdfTail(const char* data, size_t size, PdfTail& tail)
{
  tail.window.append(data, size);
  tail.length += static_cast<long long>(size);
  const long long catalog_length = static_cast<long long>(std::strlen("/Type /Catalog"));
  for (long long at = Find(tail, "/Type /Catalog", tail.searched - catalog_length + 1); at >= 0;
       at = Find(tail, "/Type /Catalog", at + 1)) {
    // The object's first line, "N G obj", ends just before its dictionary.
    const size_t obj = tail.window.rfind(" obj", static_cast<size_t>(at - tail.window_start));
    const size_t line = obj == std::string::npos ? std::string::npos : tail.window.rfind('\n', obj);
    tail.catalog_at = tail.window_start + (line == std::string::npos ? 0 : static_cast<long long>(line) + 1);
  }
  if (tail.catalog_at >= 0) {
    const long long end = Find(tail, "endobj", tail.catalog_at);
    if (end >= 0) {
      tail.catalog = tail.window.substr(static_cast<size_t>(tail.catalog_at - tail.window_start),
                                        static_cast<size_t>(end + 6 - tail.catalog_at));
      tail.catalog_at = -1;
    }
  }
  for (long long at = Find(tail, "trailer", tail.searched - 6); at >= 0; at = Find(tail, "trailer", at + 1))
    tail.trailer_at = at;
  tail.searched = tail.length;
  if (tail.catalog_at >= 0 && tail.length - tail.catalog_at > kLongest)
    tail.catalog_at = -1;
  if (tail.trailer_at >= 0 && tail.length - tail.trailer_at > kLongest)
    tail.trailer_at = -1;
  // What no pattern can still need goes, once there is enough of it.
  long long keep = tail.length - kHistory;
  if (tail.catalog_at >= 0)
    keep = std::min(keep, tail.catalog_at);
  if (tail.trailer_at >= 0)
    keep = std::min(keep, tail.trailer_at);
  if (keep - tail.window_start > 4096) {
    tail.window.erase(0, static_cast<size_t>(keep - tail.window_start));
    tail.window_start = keep;
  }
}

bool PrintScalingUpdate(const PdfTail& tail, std::string& update)
{
  update.clear();
  if (tail.catalog.empty() || tail.trailer_at < tail.window_start)
    return false;
  long long number = 0, generation = 0;
  if (std::sscanf(tail.catalog.c_str(), "%lld %lld obj", &number, &generation) != 2)
    return false;
  std::string catalog, trailer;
  const std::string end = tail.window.substr(static_cast<size_t>(tail.trailer_at - tail.window_start));
  long long previous = -1;
  const size_t startxref = end.find("startxref");
  if (!OpenDictionary(tail.catalog, catalog) || startxref == std::string::npos ||
      !OpenDictionary(end.substr(0, startxref), trailer) ||
      std::sscanf(end.c_str() + startxref, "startxref %lld", &previous) != 1 ||
      catalog.find("/ViewerPreferences") != std::string::npos)
    return false;
  // The file ends in "%%EOF" and a line feed; the update starts a line of
  // its own all the same.
  const std::string object =
      std::to_string(number) + " " + std::to_string(generation) + " obj\n" + catalog +
      "   /Version /1.6\n   /ViewerPreferences << /PrintScaling /None >>\n>>\nendobj\n";
  const long long object_at = tail.length;
  const long long xref_at = object_at + static_cast<long long>(object.size());
  char generation_field[16];
  std::snprintf(generation_field, sizeof generation_field, "%05lld", generation);
  update = object + "xref\n" + std::to_string(number) + " 1\n" + Offset(object_at) + " " + generation_field +
           " n \ntrailer\n" + trailer + "   /Prev " + std::to_string(previous) + "\n>>\nstartxref\n" +
           std::to_string(xref_at) + "\n%%EOF\n";
  return true;
}
