// The real program, run as a user runs it: what it prints, what it writes,
// and its exit status.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "program_run.h"

namespace {

// Start compares whole lines, so the leading spaces count as part of the expected text. Usage puts
// its own first line in front of these two.
const std::vector<std::string> kUsageTail = {"     -equidistant -- test this flag",
                                             "     NOTE: all units are centimeters, cut angle is in degrees"};

// Gives the three lines expected when the command line is too short. The first names the binary by
// the same PELVANOR_BINARY path that Start puts in the command, so the match depends on the
// program printing the path it was called by. Spelling and the trailing space must match too.
std::vector<std::string> Usage()
{
  std::vector<std::string> usage = {std::string("Use: ") + PELVANOR_BINARY +
                                    " circumference1 curcumference2 height cut_angle outputfile "};
  usage.insert(usage.end(), kUsageTail.begin(), kUsageTail.end());
  return usage;
}

TEST_F(Program, TooFewArgumentsGiveTheUsageAndTheDefaultStrip)
{
  // Zero, one and four arguments all fall short of the five that a strip needs. A lone flag counts
  // as an argument here, not as a mode.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-equidistant"}, {"10", "20", "5", "45"}}) {
    SCOPED_TRACE(args.size());
    ::unlink(Path("test.ps").c_str());
    // The usage does not end the run: the cutout is still written and the window still tried.
    // Start therefore takes off the window's line, and what is left must be the usage alone.
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, Usage());
    // The default strip, in the constant-angle mode even after -equidistant.
    const std::vector<std::string> page = Lines(Read("test.ps"));
    ASSERT_EQ(page.size(), 824u);
    EXPECT_EQ(page[6], "5 37.843 moveto");
  }
}

TEST_F(Program, HelpAndVersionAnswerAloneAndWriteNothing)
{
  for (const char* ask : {"-h", "-help", "--help"}) {
    SCOPED_TRACE(ask);
    // The old content is a marker: if asking for help also wrote the default strip, this text
    // would be gone.
    Write("test.ps", "earlier cutout\n");
    const Outcome run = Start({ask}, false);
    EXPECT_EQ(run.status, 0);
    // More than three lines must exist before begin() + 3 is formed below; the option list follows
    // the usage.
    ASSERT_GT(run.lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + 3), Usage());
    for (const char* option :
         {"-equidistant", "-paper=NAME", "-margin=MM", "-pieces", "-glue=MM", "-gap=MM", "-noviewer"})
      EXPECT_EQ(std::count_if(run.lines.begin() + 3, run.lines.end(),
                              [&](const std::string& line) {
                                // Matches only at the start of a line, and the space after the
                                // name keeps a longer option from counting as this one.
                                return line.rfind(std::string("  ") + option + " ", 0) == 0;
                              }),
                1)
          << option;
    // With `window` false Start keeps the last line, so an attempt to open the window would show
    // up here.
    EXPECT_EQ(run.lines.back().find("[ERROR]"), std::string::npos);
    EXPECT_EQ(Read("test.ps"), "earlier cutout\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"test.ps"});
  }
  const Outcome version = Start({"--version"}, false);
  EXPECT_EQ(version.status, 0);
  ASSERT_EQ(version.lines.size(), 1u);
  EXPECT_EQ(version.lines[0].rfind("pelvanor ", 0), 0u);
  // Any digit will do, so a new version number does not break the test.
  EXPECT_NE(version.lines[0].find_first_of("0123456789"), std::string::npos) << version.lines[0];
  // The one entry is the file left by the help loop above; --version has added nothing to it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"test.ps"});

  // Asked beside anything else, they are short command lines as before.
  const Outcome beside = Start({"--help", "x"});
  EXPECT_EQ(beside.lines, Usage());
  EXPECT_EQ(Lines(Read("test.ps")).size(), 824u);
}

TEST_F(Program, DecimalCommaIsReadAsAPoint)
{
  // These are 2 pi * 3 and 2 pi * 1.5, the ends of the default strip, hence the 824 lines below.
  const Outcome comma = Start({"18,84955592153876", "9,42477796076938", "5", "45", "comma.ps"});
  EXPECT_EQ(comma.lines, (std::vector<std::string>{"[WARNING] \"18,84955592153876\" is read as 18.8496",
                                                   "[WARNING] \"9,42477796076938\" is read as 9.42478"}));
  const Outcome point = Start({"18.84955592153876", "9.42477796076938", "5", "45", "point.ps"});
  EXPECT_EQ(point.lines, std::vector<std::string>{});
  // The warnings show six significant digits, 18.8496, but equal files show that the run did not
  // go on with that shortened value.
  EXPECT_EQ(Read("comma.ps"), Read("point.ps"));
  EXPECT_EQ(Lines(Read("comma.ps")).size(), 824u);

  // Only one comma, between digits, is a decimal point.
  const struct {
    const char* text;
    const char* line;
  } others[] = {
      {"18,8,5", "[WARNING] \"18,8,5\" is not a number; it is taken as 18"},
      {"18,", "[WARNING] \"18,\" is not a number; it is taken as 18"},
      {"18,85cm", "[WARNING] \"18,85cm\" is not a number; it is taken as 18.85"},
  };
  // The comma is turned into a point before trailing text is judged, so "18,85cm" gives 18.85,
  // while a second comma or a missing digit leaves just 18. Only the first line is compared, since
  // the strip itself may add others.
  for (const auto& c : others) {
    SCOPED_TRACE(c.text);
    const Outcome run = Start({c.text, "9", "5", "45", "other.ps"});
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], c.line);
  }
}

TEST_F(Program, AHexadecimalNumberKeepsItsValueAndIsSaid)
{
  // atof reads 0x10 as 16, as it has since C99; few would mean it.
  const Outcome hex = Start({"0x12", "0X9", "5", "0x2D", "hex.ps"});
  // 0x12 = 16 + 2 = 18 and 0x2D = 2 * 16 + 13 = 45, the numbers given in decimal in the next run.
  EXPECT_EQ(hex.lines, (std::vector<std::string>{"[WARNING] \"0x12\" is read as the hexadecimal number 18",
                                                 "[WARNING] \"0X9\" is read as the hexadecimal number 9",
                                                 "[WARNING] \"0x2D\" is read as the hexadecimal number 45"}));
  // This run must come before the comparison, as it writes decimal.ps.
  ASSERT_TRUE(Start({"18", "9", "5", "45", "decimal.ps"}).lines.empty());
  EXPECT_EQ(Read("hex.ps"), Read("decimal.ps"));
  // Only its leading number, with the warning that says so.
  const Outcome part = Start({"0x12g", "9", "5", "45", "part.ps"});
  ASSERT_FALSE(part.lines.empty());
  EXPECT_EQ(part.lines[0], "[WARNING] \"0x12g\" is not a number; it is taken as 18");
  // With no digit after the x, only the leading 0 counts. That makes a pointed end, which may
  // bring an error line as well, so just the first line is checked.
  const Outcome bare = Start({"0x", "9", "5", "45", "bare.ps"});
  ASSERT_FALSE(bare.lines.empty());
  EXPECT_EQ(bare.lines[0], "[WARNING] \"0x\" is not a number; it is taken as 0");
}

TEST_F(Program, FlagsAfterTheFiveArguments)
{
  const Outcome run =
      Start({"18.84955592153876", "9.42477796076938", "5", "45", "cut.ps", "-x", "-equidistant", "y"});
  // Unknown words are reported in order and skipped. They do not stop the -equidistant between
  // them from taking effect, which the 358 pairs below show against 272 in the constant-angle
  // mode.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"[WARNING] Unknown command: -x", "[WARNING] Unknown command: y"}));
  // The equidistant default strip: 358 pairs of rim edges.
  EXPECT_EQ(Lines(Read("cut.ps")).size(), 6u + 3 * 358 + 2);

  // With only four numbers the flag is the file name, and no flag is set.
  const Outcome named = Start({"18.84955592153876", "9.42477796076938", "5", "45", "-equidistant"});
  EXPECT_EQ(named.lines, std::vector<std::string>{});
  EXPECT_EQ(Lines(Read("-equidistant")).size(), 824u);
}

TEST_F(Program, ArgumentsThatAreNotWhollyNumbers)
{
  // The first argument ends in a letter O, not a zero. Leading space is accepted without a
  // warning; trailing text is not.
  const Outcome run = Start({"3O", " 9.42477796076938", "5cm", "45", "cut.ps", "-equidistant"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"[WARNING] \"3O\" is not a number; it is taken as 3",
                                                 "[WARNING] \"5cm\" is not a number; it is taken as 5"}));
  EXPECT_TRUE(Exists("cut.ps"));

  // Text with no leading number becomes 0, so r1 = 0, and without -equidistant a pointed end is
  // refused.
  const Outcome letters = Start({"abc", "9", "5", "45", "none.ps"});
  ASSERT_EQ(letters.lines.size(), 2u);
  EXPECT_EQ(letters.lines[0], "[WARNING] \"abc\" is not a number; it is taken as 0");
  EXPECT_EQ(letters.lines[1].rfind("[ERROR] Cannot build the strip: with a pointed end (r1 = 0 cm)", 0), 0u)
      << letters.lines[1];
  EXPECT_FALSE(Exists("none.ps"));
}

TEST_F(Program, InputWithoutAStripKeepsTheEarlierFile)
{
  // Each case must give exactly one line. Values are echoed as stored: 1e-320 is so small that a
  // double keeps only a few digits of it, and it comes back as 9.99989e-321.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"18", "9", "5", "0", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is 0 deg)"},
      {{"18", "9", "5", "120", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is 120 deg)"},
      {{"18", "9", "5", "200", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is 200 deg)"},
      {{"18", "9", "5", "-160", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is -160 deg)"},
      {{"18", "9", "5", "90.5", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is 90.5 deg)"},
      {{"1e308", "9", "5", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the circumference of the bottom end must be 0 cm or from 0.001 cm "
       "to 100000 cm (it is 1e+308 cm)"},
      {{"18", "9", "1e-320", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the height must be from 0.001 cm to 100000 cm (h = 9.99989e-321 cm)"},
      {{"18", "9", "0", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the height must be above 0 cm (h = 0 cm)"},
      // With the digits that tell the value from its limit.
      {{"18", "9", "100000.0000001", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the height must be from 0.001 cm to 100000 cm (h = 100000.0000001 "
       "cm)"},
      {{"18", "9", "5", "90.0000001", "out.ps"},
       "[ERROR] Cannot build the strip: the cut angle must lie above 0 and at most 90 deg (it is 90.0000001 "
       "deg)"},
      {{"100000.000001", "9", "5", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the circumference of the bottom end must be 0 cm or from 0.001 cm to "
       "100000 cm (it is 100000.000001 cm)"},
      {{"18", "9", "nan", "45", "out.ps"},
       "[ERROR] Cannot build the strip: the height must be a finite number (h = nan cm)"},
      {{"18", "9", "5", "0.0001", "out.ps"},
       "[ERROR] Cannot build the strip: at a cut angle of 0.0001 deg the cut needs about 22063761 steps to "
       "reach "
       "the top, but at most 1000000 are allowed; use a cut angle of at least 0.00220683 deg"},
      {{"18", "9", "5", "45", "missing/out.ps"},
       "[ERROR] Cannot write the cutout to \"missing/out.ps\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Written anew for each case, so that one case cannot hide damage done by another.
    Write("out.ps", "earlier cutout\n");
    const Outcome run = Start(c.args);
    // A refused strip still exits with 0; callers can tell the failure only from the printed line.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(Read("out.ps"), "earlier cutout\n");
  }
}

TEST_F(Program, AStripTooLargeForOnePageKeepsTheEarlierFileAndTellsTheWayOut)
{
  Write("out.ps", "earlier cutout\n");
  const Outcome run = Start({"300", "9", "5", "45", "out.ps"});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], "[ERROR] Cannot fit 96.0318x96.0323 cutout  on 595x842 paper ");
  // The text between this opening and " of A4" is left unchecked, so the test does not fix how
  // much paper is needed.
  EXPECT_EQ(run.lines[1].rfind("[INFO] This strip needs ", 0), 0u) << run.lines[1];
  EXPECT_NE(run.lines[1].find(" of A4: add -pieces, or write a .pdf, .svg or .dxf file"), std::string::npos);
  EXPECT_EQ(Read("out.ps"), "earlier cutout\n");
}

TEST_F(Program, SpecialStripsEndCleanly)
{
  // The plain cylinder (exactly -1 rad) has no outline; a pointed cone in
  // the equidistant mode gives a printable cutout.
  const Outcome plain = Start({"18", "9", "5", "-57.29577951308232", "plain.ps"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.lines, std::vector<std::string>{});
  // 8 = 6 + 3 * 0 + 2: a complete page with no rim edges.
  EXPECT_EQ(Lines(Read("plain.ps")).size(), 8u);

  // The same zero circumference is refused in the constant-angle mode, as the "abc" case shows.
  const Outcome cone = Start({"0", "9.42477796076938", "5", "45", "cone.ps", "-equidistant"});
  EXPECT_EQ(cone.status, 0);
  EXPECT_EQ(cone.lines, std::vector<std::string>{});
  const std::vector<std::string> page = Lines(Read("cone.ps"));
  ASSERT_GT(page.size(), 8u);
  // Skips the 6 lines before the outline and the 2 after it; the size check above ensures that at
  // least one line is left to test.
  for (size_t i = 6; i + 2 < page.size(); ++i) {
    std::istringstream in(page[i]);
    double x = -1, y = -1;
    ASSERT_TRUE(in >> x >> y) << page[i];
    EXPECT_GE(x, 5);
    // 1000 lies beyond the 595x842 paper, so this catches coordinates that have blown up, not a
    // slight overrun.
    EXPECT_LT(x, 1000);
    EXPECT_GE(y, 5);
    EXPECT_LT(y, 1000);
  }
}

} // namespace
