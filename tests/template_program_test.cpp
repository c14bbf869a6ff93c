// Templates on pages, as a user writes them with the real program: the
// format follows the name, the console says what was written, and every
// error leaves no file.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "program_run.h"

namespace {

// Pages Ghostscript draws of `file`: one bounding box each.
int GhostscriptPages(const std::string& file)
{
  // The bbox device writes its boxes to standard error while popen's pipe carries standard output,
  // so 2>&1 joins them; without it the count would be 0.
  const std::string command =
      std::string(GHOSTSCRIPT) + " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + Quote(file) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  int pages = 0;
  char line[512];
  // Ghostscript also prints a %%HiResBoundingBox: line per page. Matching the prefix at position 0
  // leaves that one out, so a page counts once.
  while (std::fgets(line, sizeof line, pipe))
    pages += std::string(line).rfind("%%BoundingBox:", 0) == 0;
  ::pclose(pipe);
  return pages;
}

// -1 stands until a count is read, so a caller asking for at least one page also fails when the
// report was not two lines long.
struct Written {
  int pages = -1, pieces = -1;
  bool tiled = false, overview = false; // the overview on a page of its own
};

// The two lines a template on pages prints, read back.
Written ReadReport(const std::vector<std::string>& lines, const std::string& file)
{
  Written written;
  EXPECT_EQ(lines.size(), 2u);
  // EXPECT_EQ goes on after a failure and ASSERT_EQ cannot stand in a function that returns a
  // value, so this return keeps lines[0] and lines[1] within bounds.
  if (lines.size() != 2)
    return written;
  const std::string head = "Wrote " + file + ": ";
  EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
  std::string rest = lines[0].substr(std::min(head.size(), lines[0].size()));
  const std::string overview = " + overview";
  const size_t plus = rest.find(overview);
  written.overview = plus != std::string::npos;
  // Without this the read of the second number would meet the plus sign and fail: "1 page +
  // overview, 6 pieces" becomes "1 page, 6 pieces".
  if (written.overview)
    rest.erase(plus, overview.size());
  std::istringstream counts(rest);
  std::string word;
  // word takes "page," with its comma, since >> stops at white space, and the next read gives 6
  // from "1 page, 6 pieces".
  counts >> written.pages >> word >> written.pieces;
  const std::string tail = ", tiled";
  written.tiled = lines[0].size() > tail.size() &&
                  lines[0].compare(lines[0].size() - tail.size(), tail.size(), tail) == 0;
  // The whole line again, singular for 1, so nothing else may stand in it.
  EXPECT_EQ(lines[0], head + std::to_string(written.pages) + (written.pages == 1 ? " page" : " pages") +
                          (written.overview ? " + overview" : "") + ", " + std::to_string(written.pieces) +
                          (written.pieces == 1 ? " piece" : " pieces") + (written.tiled ? tail : ""));
  double turns = -1, length = -1, least = -1, greatest = -1;
  EXPECT_EQ(std::sscanf(lines[1].c_str(),
                        "Strip: %lf turns, %lf cm long along the middle, %lf to %lf cm wide", &turns, &length,
                        &least, &greatest),
            4)
      << lines[1];
  EXPECT_GT(turns, 0);
  EXPECT_GT(length, 0);
  EXPECT_LE(least, greatest);
  return written;
}

// Each row runs the program once and holds its report against the file: the first bytes show the
// format, Ghostscript the number of pages. CONE.PDF and cone.Svg show that the case of the
// extension does not matter, and the last row is large enough to be tiled.
TEST_F(Program, TheFormatFollowsTheName)
{
  const struct {
    std::vector<std::string> args;
    std::string file, starts_with;
    bool printed; // a Ghostscript-readable file
  } cases[] = {
      {{"30", "20", "8", "30", "cone.pdf"}, "cone.pdf", "%PDF-", true},
      {{"30", "20", "8", "30", "CONE.PDF", "-paper=letter"}, "CONE.PDF", "%PDF-", true},
      {{"30", "20", "8", "30", "cone.ps", "-pieces"}, "cone.ps", "%!PS-Adobe-3.0", true},
      {{"30", "20", "8", "30", "cone.eps", "-glue=5"}, "cone.eps", "%!PS-Adobe-3.0", true},
      {{"30", "20", "8", "30", "cone.Svg", "-margin=15"}, "cone.Svg", "<?xml", false},
      {{"30", "20", "8", "30", "cone.dxf", "-paper=a3"}, "cone.dxf", "999\ndxflib", false},
      {{"100", "60", "40", "70", "big.pdf"}, "big.pdf", "%PDF-", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = c.args;
    args.push_back("-noviewer");
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    const Written written = ReadReport(run.lines, c.file);
    EXPECT_GE(written.pages, 1);
    EXPECT_GE(written.pieces, written.pages);
    EXPECT_EQ(Read(c.file).rfind(c.starts_with, 0), 0u) << Read(c.file).substr(0, 40);
    if (c.printed) {
      // The report counts the overview's page apart, so "1 page + overview" is two pages to
      // Ghostscript.
      EXPECT_EQ(GhostscriptPages(Path(c.file)), written.pages + (written.overview ? 1 : 0));
    }
    if (c.file == "big.pdf") {
      EXPECT_TRUE(written.tiled);
    }
  }
}

TEST_F(Program, TheOverviewTakesAPageOfItsOwnOnlyWhereNoPageHasRoom)
{
  const struct {
    std::vector<std::string> args;
    std::string line;
    int printed;
  } cases[] = {
      // Five long arcs standing in each other's hollows fill one page and
      // leave no room for it.
      {{"40", "20", "8", "30", "e.pdf", "-equidistant"}, "Wrote e.pdf: 1 page + overview, 5 pieces", 2},
      {{"40", "20", "8", "30", "e.pdf", "-equidistant", "-nooverview"}, "Wrote e.pdf: 1 page, 5 pieces", 1},
      {{"30", "20", "8", "30", "e.pdf", "-glue=5"}, "Wrote e.pdf: 1 page, 2 pieces", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.push_back("-noviewer");
    const Outcome run = Start(args);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], c.line);
    const Written written = ReadReport(run.lines, "e.pdf");
    EXPECT_EQ(GhostscriptPages(Path("e.pdf")), c.printed);
    EXPECT_EQ(written.pages + (written.overview ? 1 : 0), c.printed);
  }
}

// Any path the system takes works in every format: 4,000 characters of
// folders with long names, the name on the page cut short.
TEST_F(Program, APathOfFourThousandCharactersWorksInEveryFormat)
{
  std::string folders;
  // mkdir makes one level at a time, so the path grows folder by folder. Names of 250 characters
  // stay below the usual limit of 255 for one name, and 15 of them with their slashes make 3,765.
  for (int k = 0; k < 15; ++k) {
    folders += std::string(250, static_cast<char>('a' + k)) + "/";
    ASSERT_EQ(::mkdir(Path(folders).c_str(), 0755), 0) << folders.size();
  }
  const std::string stem = folders + std::string(4000 - folders.size(), 'z');
  const struct {
    const char* extension;
    std::vector<std::string> more;
    const char* starts_with;
  } formats[] = {{".pdf", {}, "%PDF-"},
                 {".ps", {"-pieces"}, "%!PS-Adobe-3.0"},
                 {".svg", {}, "<?xml"},
                 {".dxf", {}, "999\ndxflib"}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.extension);
    const std::string extension = format.extension;
    // The extension replaces the last characters of the stem instead of adding to it: 235 z's fill
    // the path to 4,000, and ".pdf" leaves 231 of them.
    const std::string path = stem.substr(0, stem.size() - extension.size()) + extension;
    ASSERT_EQ(path.size(), 4000u);
    std::vector<std::string> args = {"60", "40", "30", "20", path, "-noviewer"};
    args.insert(args.end(), format.more.begin(), format.more.end());
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    const Written written = ReadReport(run.lines, path);
    EXPECT_GE(written.pages, 1);
    const std::string content = Read(path);
    EXPECT_EQ(content.rfind(format.starts_with, 0), 0u) << content.substr(0, 20);
    // The page names the file by a short form of its base name alone.
    const std::string shown = "zzzzzzzzzz\xE2\x80\xA6";
    if (format.extension == std::string(".svg") || format.extension == std::string(".pdf") ||
        format.extension == std::string(".ps")) {
      EXPECT_EQ(content.find("aaaaaaaaaa"), std::string::npos);
    }
    if (format.extension == std::string(".svg")) {
      EXPECT_NE(content.find(shown + ".svg"), std::string::npos);
    }
    if (format.extension == std::string(".dxf")) {
      // DXF text spells the ellipsis as the escape \U+2026, where the SVG holds its three UTF-8
      // bytes.
      EXPECT_NE(content.find("zzzzzzzzzz\\U+2026.dxf"), std::string::npos);
    }
  }
}

// Paper and margin that pass their check are laid out; the others are
// refused in one line, never by a stop (these stopped the program before).
TEST_F(Program, OptionsThatPassTheirCheckAreLaidOut)
{
  // The rows sit on both sides of the limit in the first message: 45 mm of height is refused and
  // 47 mm is laid out. A margin of 84 mm at top and bottom leaves 42 of 210 mm. The third name is
  // 254 characters long, one below the usual limit.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"18", "9", "5", "45", "a.pdf", "-paper=100x45", "-margin=0"},
       "[ERROR] -paper=100x45: the paper is too small for a template, even with no margin: it must be more "
       "than 80 mm wide and more than 45.5 mm high (it is 100 by 45 mm)"},
      {{"18", "9", "5", "45", "a.pdf", "-paper=297x210", "-margin=84"}, "[ERROR] -margin=84: "},
      {{"18", "9", "5", "45", std::string(250, 'l') + ".pdf"}, "Wrote "},
      {{"18", "9", "5", "45", "a.svg", "-paper=120x47", "-margin=0"}, "Wrote a.svg: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.push_back("-noviewer");
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0].rfind(c.line, 0), 0u) << run.lines[0];
    // The exit status is 0 for a refusal too, so the lines tell the two apart: one for an error,
    // two for a written template.
    EXPECT_EQ(run.lines.size(), c.line.rfind("[ERROR]", 0) == 0 ? 1u : 2u);
  }
}

TEST_F(Program, TheWayOutNamesThePagesThePdfHas)
{
  // Three runs of one strip: the PDF gives the real page count, the one-page .ps the estimate, and
  // the PDF held to one page must refuse with that same estimate.
  const Outcome pdf = Start({"300", "9", "5", "45", "big.pdf", "-noviewer"});
  const Written written = ReadReport(pdf.lines, "big.pdf");
  const Outcome page = Start({"300", "9", "5", "45", "big.ps", "-noviewer"});
  ASSERT_EQ(page.lines.size(), 2u);
  // The estimate, never a layout: the same count a PDF's refusal gives,
  // within the estimate's factor of the pages the PDF has.
  const std::string head = "[INFO] This strip needs about ";
  ASSERT_EQ(page.lines[1].rfind(head, 0), 0u) << page.lines[1];
  // atoi stops at the space after the digits; the comparison below rebuilds the line from the
  // number, so the rest of the text is checked too.
  const int pages = std::atoi(page.lines[1].c_str() + head.size());
  EXPECT_EQ(page.lines[1],
            head + std::to_string(pages) + " pages of A4: add -pieces, or write a .pdf, .svg or .dxf file");
  EXPECT_GE(pages, written.pages / 2.5);
  EXPECT_LE(pages, written.pages * 2.5);
  const Outcome refused = Start({"300", "9", "5", "45", "big.pdf", "-noviewer", "-maxpages=1"});
  ASSERT_EQ(refused.lines.size(), 1u);
  EXPECT_EQ(refused.lines[0].rfind(
                "[ERROR] Cannot write the template to \"big.pdf\": the template would take about " +
                    std::to_string(pages) + " pages of A4",
                0),
            0u)
      << refused.lines[0];
  // big.pdf stands from the first run, so the check for no file is made on big.ps.
  EXPECT_FALSE(Exists("big.ps"));
}

TEST_F(Program, TemplatesThatCannotBeWrittenLeaveNoFile)
{
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"18", "9", "5", "-57.29577951308232", "ring.pdf"},
       "[ERROR] Cannot write the template to \"ring.pdf\": the plain cylinder has no strip to cut out"},
      {{"18", "9", "5", "45", "missing/cone.svg"},
       "[ERROR] Cannot write the template to \"missing/cone.svg\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = c.args;
    args.push_back("-noviewer");
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    // Comparing the whole list also rules out a "Wrote" line next to the error.
    EXPECT_EQ(run.lines, std::vector<std::string>{c.line});
  }
  EXPECT_FALSE(Exists("ring.pdf"));
  EXPECT_FALSE(Exists("missing"));
}

} // namespace
