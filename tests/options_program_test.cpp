// The options after the five arguments, as a user gives them to the real
// program: refused values, a run without the window, and the one-page
// cutout that stays as it was.
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const std::vector<std::string> kCone = {"18", "9", "5", "45"};

std::vector<std::string> With(const std::string& file, std::vector<std::string> options)
{
  std::vector<std::string> args = kCone;
  args.push_back(file);
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

TEST_F(Program, RefusedOptionValuesWriteNoFile)
{
  const struct {
    std::vector<std::string> options;
    std::string line_start;
  } cases[] = {
      {{"-paper=b9"}, "[ERROR] -paper=b9: unknown paper; give a4, a3, a5, letter, legal or WIDTHxHEIGHT"},
      {{"-paper=0x100"}, "[ERROR] -paper=0x100: a paper must measure from 10 to 10000 mm each way"},
      {{"-paper="}, "[ERROR] -paper=: unknown paper"},
      {{"-glue=-3"}, "[ERROR] -glue=-3: the glue width must be 0 mm or more"},
      {{"-glue=abc"}, "[ERROR] -glue=abc: the glue width must be a number of mm, such as -glue=5"},
      {{"-margin=12mm"}, "[ERROR] -margin=12mm: the margin must be a number of mm"},
      {{"-gap=nan"}, "[ERROR] -gap=nan: the gap between turns must be a number of mm"},
      {{"-pieces=2"}, "[ERROR] -pieces=2: -pieces takes no value"},
      {{"-paper=a5", "-margin=80"}, "[ERROR] -margin=80: "},
      {{"-gap=80"}, "[ERROR] Cannot build the strip: a gap of 80 mm between turns leaves no strip"},
  };
  for (const std::string file : {"out.ps", "out.pdf", "out.svg"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(file + " " + c.options[0]);
      Write(file, "earlier file\n");
      const Outcome run = Start(With(file, c.options));
      EXPECT_EQ(run.status, 0);
      ASSERT_EQ(run.lines.size(), 1u) << (run.lines.empty() ? "" : run.lines.back());
      EXPECT_EQ(run.lines[0].rfind(c.line_start, 0), 0u) << run.lines[0];
      EXPECT_EQ(Read(file), "earlier file\n");
    }
  }
}

TEST_F(Program, GapAndNoViewerAloneKeepTheOnePageCutout)
{
  ASSERT_TRUE(Start(With("plain.ps", {})).lines.empty());
  const std::string plain = Read("plain.ps");
  ASSERT_GT(Lines(plain).size(), 8u);

  // Without the window the run prints nothing at all and still writes.
  const Outcome quiet = Start(With("quiet.ps", {"-noviewer"}));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.lines, std::vector<std::string>{});
  EXPECT_EQ(Read("quiet.ps"), plain);

  // The usual gap given by hand is the same strip; another gap moves only
  // the upper rim.
  ASSERT_TRUE(Start(With("same.ps", {"-gap=0.5", "-noviewer"})).lines.empty());
  EXPECT_EQ(Read("same.ps"), plain);
  ASSERT_TRUE(Start(With("butt.ps", {"-gap=0", "-noviewer"})).lines.empty());
  const std::vector<std::string> butt = Lines(Read("butt.ps"));
  ASSERT_EQ(butt.size(), Lines(plain).size());
  EXPECT_NE(butt, Lines(plain));
  EXPECT_EQ(butt[0], "0 0 moveto");
  EXPECT_EQ(butt.back(), "showpage");
}

TEST_F(Program, UnknownOptionsStillOnlyWarn)
{
  const Outcome run = Start(With("cut.ps", {"-paperr=a4", "-noviewer=1", "--pieces"}));
  EXPECT_EQ(run.lines, (std::vector<std::string>{"[WARNING] Unknown command: -paperr=a4",
                                                 "[ERROR] -noviewer=1: -noviewer takes no value; give it as "
                                                 "-noviewer",
                                                 "[WARNING] Unknown command: --pieces"}));
  EXPECT_FALSE(Exists("cut.ps"));
}

} // namespace
