// The bounds of what the real program writes: templates too large to lay
// out, strips too narrow to cut, and memory that runs out, in every format.
#include <cstdlib>
#include <string>
#include <vector>

#include "child_run.h"
#include "program_run.h"

namespace {

// Generous: each of these runs takes well under a second; a run that lays
// out what it should have refused takes minutes.
constexpr double kRunSeconds = 120;

// The count after "about " in `line`, or -1.
double About(const std::string& line)
{
  const size_t at = line.find("about ");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 6);
}

// The pages a "Wrote FILE: N pages, ..." line gives, or -1.
double WrittenPages(const std::string& line)
{
  const size_t colon = line.find(": ");
  return line.rfind("Wrote ", 0) == 0 && colon != std::string::npos ? std::atof(line.c_str() + colon + 2)
                                                                    : -1;
}

class Bounds : public Program {
protected:
  ChildRun Run(const std::vector<std::string>& args, size_t address_space = 0) const
  {
    ChildLimits limits;
    limits.seconds = kRunSeconds;
    limits.address_space = address_space;
    ChildRun run = RunChild(PELVANOR_BINARY, args, dir_, limits);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }
};

TEST_F(Bounds, TemplatesOfAbsurdSizeAreRefusedBeforeAnyLayout)
{
  Write("c.pdf", "earlier template\n");
  const ChildRun big = Run({"3000", "3000", "3000", "89", "c.pdf", "-noviewer"});
  const std::vector<std::string> lines = Lines(big.out);
  ASSERT_EQ(lines.size(), 1u) << big.out;
  EXPECT_EQ(
      lines[0].rfind("[ERROR] Cannot write the template to \"c.pdf\": the template would take about ", 0), 0u)
      << lines[0];
  // Nearly 20,000 pages were written before; the estimate says so.
  EXPECT_GT(About(lines[0]), 10000) << lines[0];
  EXPECT_LT(About(lines[0]), 40000) << lines[0];
  EXPECT_NE(lines[0].find("larger paper"), std::string::npos);
  EXPECT_NE(lines[0].find("-maxpages="), std::string::npos);
  EXPECT_EQ(Read("c.pdf"), "earlier template\n");

  // The one-page cutout's way out counts the same way, without a layout.
  const std::vector<std::string> one =
      Lines(Run({"10000", "10000", "10000", "89", "one.ps", "-noviewer"}).out);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0], "[ERROR] Cannot fit 10098.3x10200 cutout  on 595x842 paper ");
  EXPECT_EQ(
      one[1].rfind("[INFO] A template on pages would be refused too: the template would take about ", 0), 0u)
      << one[1];
  EXPECT_GT(About(one[1]), 100000) << one[1];

  // Beyond any paper and any bound, only a smaller cone helps.
  const std::vector<std::string> huge =
      Lines(Run({"100000", "100000", "100000", "45", "i.pdf", "-noviewer"}).out);
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].substr(huge[0].find("; ")), "; give a smaller cone") << huge[0];
  EXPECT_EQ(Entries(), std::vector<std::string>{"c.pdf"});
}

TEST_F(Bounds, AroundAThousandPagesAndWhatMaxpagesLifts)
{
  // The same cylinder a little smaller and a little larger: a thousand pages
  // lie between them by the estimate. One file name for all, since the
  // design line on every page names it and takes room from the pieces.
  const std::vector<std::string> under = {"650", "650", "650", "89"};
  const std::vector<std::string> over = {"655", "655", "655", "89"};
  const auto with = [](std::vector<std::string> cone, const std::vector<std::string>& rest) {
    cone.insert(cone.end(), rest.begin(), rest.end());
    return cone;
  };
  // What the estimate of each is: the refusal under a bound of one page says.
  const std::vector<std::string> under_asked =
      Lines(Run(with(under, {"t.svg", "-noviewer", "-maxpages=1"})).out);
  const std::vector<std::string> over_asked =
      Lines(Run(with(over, {"t.svg", "-noviewer", "-maxpages=1"})).out);
  ASSERT_EQ(under_asked.size(), 1u);
  ASSERT_EQ(over_asked.size(), 1u);
  const double under_pages = About(under_asked[0]), over_pages = About(over_asked[0]);
  ASSERT_GT(under_pages, 950) << under_asked[0];
  ASSERT_LE(under_pages, 1000) << under_asked[0];
  ASSERT_GT(over_pages, 1000) << over_asked[0];
  ASSERT_LT(over_pages, 1050) << over_asked[0];
  EXPECT_FALSE(Exists("t.svg"));

  // Just under: written, on about as many pages as estimated.
  const std::vector<std::string> written = Lines(Run(with(under, {"t.svg", "-noviewer"})).out);
  ASSERT_EQ(written.size(), 2u);
  const double pages = WrittenPages(written[0]);
  EXPECT_GE(pages, under_pages / 2.5) << written[0];
  EXPECT_LE(pages, under_pages * 2.5) << written[0];
  EXPECT_TRUE(Exists("t.svg"));
  ::unlink(Path("t.svg").c_str());

  // Just over: refused, unless -maxpages allows its estimate.
  const std::string over_count = std::to_string(static_cast<int>(over_pages));
  const std::vector<std::string> refused = Lines(Run(with(over, {"t.svg", "-noviewer"})).out);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(About(refused[0]), over_pages);
  EXPECT_NE(refused[0].find("more than the 1000 pages and 10000 pieces a template may take"),
            std::string::npos)
      << refused[0];
  EXPECT_NE(refused[0].find("-maxpages=" + over_count + " to allow it"), std::string::npos) << refused[0];
  EXPECT_FALSE(Exists("t.svg"));
  const std::string one_less = std::to_string(static_cast<int>(over_pages) - 1);
  EXPECT_EQ(Lines(Run(with(over, {"t.svg", "-noviewer", "-maxpages=" + one_less})).out).size(), 1u);
  EXPECT_FALSE(Exists("t.svg"));
  const std::vector<std::string> lifted =
      Lines(Run(with(over, {"t.svg", "-maxpages=" + over_count, "-noviewer"})).out);
  ASSERT_EQ(lifted.size(), 2u);
  EXPECT_GT(WrittenPages(lifted[0]), 1000) << lifted[0];
  EXPECT_TRUE(Exists("t.svg"));
}

TEST_F(Bounds, MaxpagesTakesAWholeNumberOfPages)
{
  for (const char* bad :
       {"-maxpages=0", "-maxpages=100001", "-maxpages=abc", "-maxpages=1e3", "-maxpages=-5", "-maxpages=0x10",
        "-maxpages=", "-maxpages", "-maxpages=1000.5", "-maxpages= 5", "-maxpages=1000000000000"}) {
    SCOPED_TRACE(bad);
    const Outcome run = Start({"18", "9", "5", "45", "out.pdf", bad, "-noviewer"});
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0],
              std::string("[ERROR] ") + bad +
                  ": the most pages must be a whole number from 1 to 100000, such as -maxpages=5000");
    EXPECT_FALSE(Exists("out.pdf"));
  }
  const Outcome most = Start({"18", "9", "5", "45", "out.pdf", "-maxpages=100000", "-noviewer"});
  EXPECT_EQ(most.lines.size(), 2u);
  EXPECT_TRUE(Exists("out.pdf"));
}

TEST_F(Bounds, AStripTooNarrowToCutIsRefusedOnPagesAndCutOutOnOnePage)
{
  const std::string line =
      "the strip is at most 0.22 mm wide with the gap of 0.5 mm between turns taken off, too "
      "narrow to cut (1 mm at least); a steeper cut angle or a smaller -gap widens it";
  const struct {
    const char* file;
    std::vector<std::string> options;
  } formats[] = {
      {"n.pdf", {}}, {"n.svg", {}}, {"n.dxf", {}}, {"n.ps", {"-pieces"}}, {"n.eps", {"-glue=3"}},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.file);
    Write(f.file, "earlier file\n");
    std::vector<std::string> args = {"18", "9", "5", "0.2", f.file, "-noviewer"};
    args.insert(args.end(), f.options.begin(), f.options.end());
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Cannot write the template to \"" +
                                                  std::string(f.file) + "\": " + line});
    EXPECT_EQ(Read(f.file), "earlier file\n");
  }
  // The one-page cutout draws it, as it always has.
  const Outcome one = Start({"18", "9", "5", "0.2", "one.ps", "-noviewer"});
  EXPECT_EQ(one.lines, std::vector<std::string>{});
  EXPECT_GT(Lines(Read("one.ps")).size(), 8u);
}

TEST_F(Bounds, OutOfMemoryIsOneLineInEveryFormatAndKeepsTheEarlierFile)
{
  if (kAddressSanitizer)
    GTEST_SKIP()
        << "AddressSanitizer reserves its shadow memory at start and cannot run under an address-space "
           "limit";
  const struct {
    const char* file;
    std::vector<std::string> options;
  } formats[] = {
      {"one.ps", {}}, {"pages.ps", {"-pieces"}}, {"t.pdf", {}}, {"t.svg", {}}, {"t.dxf", {}},
  };
  constexpr size_t kMegabyte = 1024 * 1024;
  for (const auto& f : formats) {
    SCOPED_TRACE(f.file);
    const std::string file = f.file;
    Write(file, "earlier file\n");
    // A million steps need some 200 MB before anything is written: the
    // strip itself runs out.
    std::vector<std::string> args = {"18", "9", "5", "0.00221", file, "-noviewer"};
    args.insert(args.end(), f.options.begin(), f.options.end());
    const ChildRun strip = Run(args, 100 * kMegabyte);
    const std::vector<std::string> strip_lines = Lines(strip.out);
    ASSERT_EQ(strip_lines.size(), 1u) << strip.out << strip.err;
    EXPECT_EQ(strip_lines[0].rfind("[ERROR] Cannot build the strip: out of memory for its ", 0), 0u)
        << strip_lines[0];
    EXPECT_EQ(strip.err, "");
    EXPECT_EQ(Read(file), "earlier file\n");

    // A small strip on 20,000 pages: their layout needs some 150 MB.
    args = {"3000", "3000", "3000", "89", file, "-noviewer", "-maxpages=30000"};
    args.insert(args.end(), f.options.begin(), f.options.end());
    const ChildRun pages = Run(args, 80 * kMegabyte);
    const std::vector<std::string> page_lines = Lines(pages.out);
    EXPECT_EQ(pages.err, "");
    if (file == "one.ps") {
      // One page is never laid out in pages: the fit error and the estimate.
      ASSERT_EQ(page_lines.size(), 2u) << pages.out;
      EXPECT_EQ(page_lines[1].rfind("[INFO] This strip needs about ", 0), 0u) << page_lines[1];
    } else {
      ASSERT_EQ(page_lines.size(), 1u) << pages.out;
      EXPECT_EQ(
          page_lines[0].rfind("[ERROR] Cannot write the template to \"" + file + "\": out of memory", 0), 0u)
          << page_lines[0];
    }
    EXPECT_EQ(Read(file), "earlier file\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{file}); // no temporary file left
    ::unlink(Path(file).c_str());
  }
}

} // namespace
