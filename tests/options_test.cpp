// Reading the options' values into the program's state.
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "Options.h"

namespace {

TEST(Options, PapersByNameOrSize)
{
  // Names are matched in any letter case but reported in one spelling. A size is named from its
  // numbers, so "420X297" becomes "420x297 mm" and a decimal comma becomes a point.
  const struct {
    const char* text;
    const char* name;
    double width, height;
  } cases[] = {
      {"a4", "A4", 210, 297},
      {"A3", "A3", 297, 420},
      {"a5", "A5", 148, 210},
      {"Letter", "Letter", 215.9, 279.4},
      {"LEGAL", "Legal", 215.9, 355.6},
      {"305x305", "305x305 mm", 305, 305},
      {"420X297", "420x297 mm", 420, 297},
      {"215,9x279,4", "215.9x279.4 mm", 215.9, 279.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SheetOptions options;
    std::string error;
    ASSERT_TRUE(ReadPaper(c.text, "-paper", options, error)) << error;
    EXPECT_EQ(PaperName(options), c.name);
    EXPECT_EQ(options.paper_width, c.width);
    EXPECT_EQ(options.paper_height, c.height);
  }
  // Sides missing, outside 10 to 10000 mm, one too many or not a number, and names or sizes with a
  // space around them. "0x100" is refused as a width of 0.
  for (const char* bad : {"b9", "", "x", "305x", "x305", "0x100", "100x5", "1e6x100", "305x305x3", "nanxnan",
                          "a4 ", " 305x305"}) {
    SCOPED_TRACE(bad);
    SheetOptions options;
    std::string error;
    // The second argument is only the label that the error starts with, which is why it need not
    // match the text read.
    EXPECT_FALSE(ReadPaper(bad, "-paper=?", options, error));
    EXPECT_EQ(error.rfind("-paper=?: ", 0), 0u) << error;
    EXPECT_EQ(options.paper_width, 210); // unchanged
  }
}

TEST(Options, LengthsAndFlagsChangeTheState)
{
  Design design;
  bool noviewer = false;
  // A reference, not a copy, so it shows what the calls below change in design.
  const SheetOptions& sheet_options = design.sheet;
  std::string error;
  EXPECT_TRUE(ReadOption("-margin=12.5", design, noviewer, error));
  EXPECT_TRUE(ReadOption("-glue=5", design, noviewer, error));
  EXPECT_TRUE(ReadOption("-gap=0", design, noviewer, error));
  EXPECT_TRUE(ReadOption("-pieces", design, noviewer, error));
  EXPECT_TRUE(ReadOption("-noviewer", design, noviewer, error));
  EXPECT_TRUE(ReadOption("-paper=letter", design, noviewer, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(sheet_options.margin, 12.5);
  EXPECT_EQ(sheet_options.glue, 5);
  EXPECT_EQ(design.strip.gap, 0);
  EXPECT_TRUE(design.pieces && noviewer && design.page_options_given);
  EXPECT_EQ(sheet_options.paper_name, "Letter");

  // A refused value changes nothing; something that is not our option is
  // left to the caller.
  EXPECT_TRUE(ReadOption("-glue=-1", design, noviewer, error));
  EXPECT_NE(error, "");
  EXPECT_EQ(sheet_options.glue, 5);
  // Cleared so that the check below sees only what the next two calls write.
  error.clear();
  EXPECT_FALSE(ReadOption("-equidistantt", design, noviewer, error));
  EXPECT_FALSE(ReadOption("-Paper=a4", design, noviewer, error));
  EXPECT_EQ(error, "");
  // A gap not given is held as -1, which keeps it apart from -gap=0, a real choice of no gap.
  const Design fresh;
  EXPECT_EQ(fresh.strip.gap, -1);
  EXPECT_FALSE(fresh.pieces || fresh.page_options_given);
}

TEST(Options, MaxpagesAndHowAValueWasRead)
{
  Design design;
  bool noviewer = false;
  std::string error;
  EXPECT_TRUE(ReadOption("-maxpages=5000", design, noviewer, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(design.max_pages, 5000);
  EXPECT_FALSE(design.page_options_given); // the one-page cutout stays one page
  EXPECT_TRUE(ReadOption("-maxpages=100001", design, noviewer, error));
  EXPECT_NE(error, "");
  EXPECT_EQ(design.max_pages, 5000);

  // An empty warning means that there is no other reading to report, whether the argument is fine,
  // refused or unknown. The X between the sides stays as typed.
  const struct {
    const char* arg;
    const char* warning;
  } cases[] = {
      {"-margin=1,5", "[WARNING] \"-margin=1,5\" is read as -margin=1.5"},
      {"-paper=215,9X279,4", "[WARNING] \"-paper=215,9X279,4\" is read as -paper=215.9X279.4"},
      {"-paper=215,9x279", "[WARNING] \"-paper=215,9x279\" is read as -paper=215.9x279"},
      {"-margin=1.5", ""},
      {"-margin=1,5,5", ""}, // refused, not read otherwise
      {"-pieces", ""},
      {"-maxpages=1,5", ""},
      {"-paperr=1,5", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OptionReading(c.arg), c.warning) << c.arg;

  // Hexadecimal, which strtod would take, is no length.
  SheetOptions options;
  // Taken as hexadecimal, 0x100 would be 256 and this would pass as a paper of 256 by 200 mm.
  EXPECT_FALSE(ReadPaper("0x100x200", "-paper", options, error));
  double before = design.sheet.margin;
  error.clear();
  EXPECT_TRUE(ReadOption("-margin=0x10", design, noviewer, error));
  EXPECT_NE(error, "");
  EXPECT_EQ(design.sheet.margin, before);
  // -0 is 0.
  error.clear();
  EXPECT_TRUE(ReadOption("-gap=-0", design, noviewer, error));
  EXPECT_EQ(error, "");
  // The sign has to be tested by itself, since -0.0 == 0.0 holds and an equality check would pass
  // either way.
  EXPECT_FALSE(std::signbit(design.strip.gap));
}

} // namespace
