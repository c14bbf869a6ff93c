// The options after the five arguments, as a user gives them to the real
// program: refused values, a run without the window, and the one-page
// cutout that stays as it was.
#include <string>
#include <vector>

#include "program_run.h"

namespace {

// The first four positional arguments, shared by the tests here. The refusals that quote the
// narrowest turn's rise, 41.73505 mm, hold for this cone, so other numbers here mean other
// expected texts.
const std::vector<std::string> kCone = {"18", "9", "5", "45"};

// Puts the file fifth and the options after it. The order matters: whatever stands fifth is taken
// as the file's name, even "-noviewer", as the last test shows. kCone is copied, so a run cannot
// change it for the next.
std::vector<std::string> With(const std::string& file, std::vector<std::string> options)
{
  std::vector<std::string> args = kCone;
  args.push_back(file);
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

TEST_F(Program, RefusedOptionValuesWriteNoFile)
{
  // Only the start of each line is compared, since some messages go on with advice;
  // MessagesSayWhatIsTrue compares whole lines. A margin of 80 mm on A5 asks for 160 mm of a 148
  // mm wide sheet, and a gap of 80 mm is more than the narrowest turn's rise.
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
  // Ten cases for each of three file types, 30 runs in all: a refusal must not depend on the kind
  // of output.
  for (const std::string file : {"out.ps", "out.pdf", "out.svg"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(file + " " + c.options[0]);
      // Written anew before each run, so that finding this text afterwards shows that this very
      // run neither emptied nor replaced the file.
      Write(file, "earlier file\n");
      const Outcome run = Start(With(file, c.options));
      // A refusal ends with status 0 too, so the printed line and the untouched file are what tell
      // it from a success.
      EXPECT_EQ(run.status, 0);
      // Stops here on a wrong count, because lines[0] is read next. The message tests for an empty
      // list first, as back() on one is undefined.
      ASSERT_EQ(run.lines.size(), 1u) << (run.lines.empty() ? "" : run.lines.back());
      EXPECT_EQ(run.lines[0].rfind(c.line_start, 0), 0u) << run.lines[0];
      EXPECT_EQ(Read(file), "earlier file\n");
    }
  }
}

TEST_F(Program, GapAndNoViewerAloneKeepTheOnePageCutout)
{
  // The run without options is the baseline that the later files are compared with.
  ASSERT_TRUE(Start(With("plain.ps", {})).lines.empty());
  const std::string plain = Read("plain.ps");
  // Guards the comparisons below: two empty files would be equal as well.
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
  // A gap of 0 must change the drawing but not its structure: as many lines as the baseline, the
  // same start and the same end. The count is asserted first, which also makes butt[0] and back()
  // valid.
  const std::vector<std::string> butt = Lines(Read("butt.ps"));
  ASSERT_EQ(butt.size(), Lines(plain).size());
  EXPECT_NE(butt, Lines(plain));
  EXPECT_EQ(butt[0], "0 0 moveto");
  EXPECT_EQ(butt.back(), "showpage");
}

TEST_F(Program, UnknownOptionsStillOnlyWarn)
{
  // Option names must match exactly, so one letter or dash too many makes an unknown command and a
  // warning. -noviewer=1 has a known name with a value it does not take, which is an error. The
  // messages keep the order of the arguments, and with a refused option among them no file is
  // written.
  const Outcome run = Start(With("cut.ps", {"-paperr=a4", "-noviewer=1", "--pieces"}));
  EXPECT_EQ(run.lines, (std::vector<std::string>{"[WARNING] Unknown command: -paperr=a4",
                                                 "[ERROR] -noviewer=1: -noviewer takes no value; give it as "
                                                 "-noviewer",
                                                 "[WARNING] Unknown command: --pieces"}));
  EXPECT_FALSE(Exists("cut.ps"));
}

TEST_F(Program, MessagesSayWhatIsTrue)
{
  // Whole lines, so the numbers in the advice are checked too. With 80 mm needed between the
  // margins, A5 leaves (148 - 80) / 2 = 34 mm a side, hence "below 34 mm"; a width of 81 mm leaves
  // 0.5 mm, hence -margin=0. That last case gives no margin itself: the 10 in its message is the
  // default.
  const struct {
    std::vector<std::string> options;
    std::string line;
  } cases[] = {
      // 80 mm is what was given: the rule is more than 80, on each side.
      {{"-paper=80x50"},
       "[ERROR] -paper=80x50: the paper is too small for a template, even with no margin: it must be more "
       "than 80 "
       "mm wide and more than 45.5 mm high (it is 80 by 50 mm)"},
      {{"-paper=50x100"},
       "[ERROR] -paper=50x100: the paper is too small for a template, even with no margin: it must be more "
       "than 80 "
       "mm wide and more than 45.5 mm high (it is 50 by 100 mm); turned, as -paper=100x50, it is large "
       "enough"},
      // Six digits made both 41.7351.
      {{"-gap=41.7350999"},
       "[ERROR] Cannot build the strip: a gap of 41.7351 mm between turns leaves no strip, since the "
       "narrowest "
       "turn rises only 41.73505 mm; give a gap below that, or a steeper cut angle"},
      // A margin bound below 1 mm: no margin below 0 mm exists.
      {{"-paper=81x297"},
       "[ERROR] -margin=10: the margin leaves too little printable area on 81x297 mm for pieces and the page "
       "texts; give -margin=0"},
      {{"-paper=a5", "-margin=64.0000001"},
       "[ERROR] -margin=64.0000001: the margin leaves too little printable area on A5 (148x210 mm) for "
       "pieces "
       "and the page texts; give a margin below 34 mm"},
      // Hexadecimal is no length anyone writes.
      {{"-margin=0x10"}, "[ERROR] -margin=0x10: the margin must be a number of mm, such as -margin=5"},
      {{"-glue=0X1p2"}, "[ERROR] -glue=0X1p2: the glue width must be a number of mm, such as -glue=5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0]);
    std::vector<std::string> options = c.options;
    options.push_back("-noviewer");
    const Outcome run = Start(With("out.pdf", options));
    EXPECT_EQ(run.status, 0);
    // Comparing the whole list also proves that no second message follows the refusal.
    EXPECT_EQ(run.lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(Exists("out.pdf"));
  }
}

TEST_F(Program, ADecimalCommaInAnOptionIsReadAsAPointAndSaidSo)
{
  // Two lines are printed when nothing needs a warning; the run with commas must print the same
  // number after its four warnings, six in all.
  ASSERT_EQ(
      Start(With("same.svg", {"-margin=12.5", "-glue=2.5", "-gap=0.5", "-paper=215.9x279.4", "-noviewer"}))
          .lines.size(),
      2u);
  // Read before the second run, which writes to the same name.
  const std::string point = Read("same.svg");
  const Outcome comma =
      Start(With("same.svg", {"-margin=12,5", "-glue=2,5", "-gap=0,5", "-paper=215,9x279,4", "-noviewer"}));
  ASSERT_EQ(comma.lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(comma.lines.begin(), comma.lines.begin() + 4),
            (std::vector<std::string>{"[WARNING] \"-margin=12,5\" is read as -margin=12.5",
                                      "[WARNING] \"-glue=2,5\" is read as -glue=2.5",
                                      "[WARNING] \"-gap=0,5\" is read as -gap=0.5",
                                      "[WARNING] \"-paper=215,9x279,4\" is read as -paper=215.9x279.4"}));
  EXPECT_EQ(comma.lines[4].rfind("Wrote same.svg: ", 0), 0u) << comma.lines[4];
  // The commas change what is printed, never the template: 12,5 and 12.5 give the same file.
  EXPECT_EQ(Read("same.svg"), point);
  // A refused value gets its refusal alone.
  const Outcome refused = Start(With("no.pdf", {"-margin=1,5,0", "-noviewer"}));
  EXPECT_EQ(refused.lines,
            std::vector<std::string>{
                "[ERROR] -margin=1,5,0: the margin must be a number of mm, such as -margin=5"});
}

TEST_F(Program, NoviewerHoldsWithFewerThanFiveArguments)
{
  // One, four and two arguments. In the second list -noviewer stands where the cut angle would,
  // and must still be taken as the option. All three runs write test.ps, so it is removed before
  // each one; a file left by the last run would otherwise pass for a new one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-noviewer"},
                                               {"18", "9", "5", "-noviewer"},
                                               {"-noviewer", "-equidistant"}}) {
    SCOPED_TRACE(args.size());
    ::unlink(Path("test.ps").c_str());
    // No window line: the run ends where the window would open.
    const Outcome run = Start(args, false);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0].rfind("Use: ", 0), 0u);
    EXPECT_EQ(run.lines[2], "     NOTE: all units are centimeters, cut angle is in degrees");
    // The defaults, as without it.
    EXPECT_EQ(Lines(Read("test.ps")).size(), 824u);
  }
  // As the fifth argument it is the file's name, as it always was.
  const Outcome named = Start({"18", "9", "5", "45", "-noviewer"}, false);
  // The window is tried because -noviewer was used up as a name, and its failure is the only line.
  // The file exists all the same, so writing it does not depend on the window.
  ASSERT_EQ(named.lines.size(), 1u);
  EXPECT_EQ(named.lines[0].rfind("[ERROR] Cannot open a window", 0), 0u) << named.lines[0];
  EXPECT_TRUE(Exists("-noviewer"));
}

} // namespace
