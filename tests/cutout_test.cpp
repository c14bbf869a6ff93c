// The A4 cutout: the fit test, the page and the file that holds it.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Cutout.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "text_files.h"

namespace {

std::string Page(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline)
{
  std::ostringstream out;
  WriteCutoutPage(out, Vuv, outline);
  return out.str();
}

Eigen::MatrixXd Box(double width, double height)
{
  return (Eigen::MatrixXd(2, 3) << 1, -2, 0, 1 + width, -2 + height, 0).finished();
}

using Folder = TempFolderTest;

TEST(CutoutProblem, FitsOnlyStrictlyInsideThePage)
{
  const struct {
    double width, height;
    bool fits;
  } cases[] = {
      {21.0, 10.0, false},                      // 21 cm is exactly 595 points
      {10.0, 29.7, false},                      // 29.7 cm is exactly 842 points
      {20.9, 29.6, true},  {29.6, 20.9, false}, // the page is not turned
      {0.0, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(CutoutProblem(Box(c.width, c.height)).empty(), c.fits);
  }
  EXPECT_EQ(CutoutProblem(Box(21, 12.5)), "Cannot fit 21x12.5 cutout  on 595x842 paper ");
}

TEST(CutoutProblem, RefusesCoordinatesThatAreNotNumbers)
{
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Eigen::MatrixXd Vuv = Box(3, 3);
    Vuv(1, 1) = bad;
    const std::string problem = CutoutProblem(Vuv);
    EXPECT_NE(problem.find("not finite"), std::string::npos) << problem;
  }
}

TEST(WriteCutoutPage, DefaultStrip)
{
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  CreateCylinderWithCut(3, 1.5, 5, V, F, P, 100, kPi / 4, false, outline);
  UnwarpCylinder(V, F, Vuv);
  ASSERT_EQ(CutoutProblem(Vuv), "");
  const std::string page = Page(Vuv, outline);
  const std::vector<std::string> lines = Lines(page);
  ASSERT_EQ(lines.size(), 824u);
  const std::vector<std::string> head = {
      "0 0 moveto",      "595 0 lineto",          "595 0 closepath",
      "0 0 moveto",      "0 842 lineto",          "0 842 closepath",
      "5 37.843 moveto", "10.3398 37.843 lineto", "10.3398 37.843 closepath"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), head);
  EXPECT_EQ(lines[822], "0 setlinewidth stroke");
  EXPECT_EQ(lines[823], "showpage");
  EXPECT_EQ(page.back(), '\n');
  EXPECT_EQ(page.find('\r'), std::string::npos);
  // Every drawn coordinate lies on the page, 5 points in, in plain notation.
  double smallest_x = 1e9;
  for (size_t i = 6; i < 822; ++i) {
    std::istringstream in(lines[i]);
    double x, y;
    std::string op;
    ASSERT_TRUE(in >> x >> y >> op) << lines[i];
    EXPECT_GE(x, 5);
    EXPECT_LT(x, 1000);
    EXPECT_GE(y, 5);
    EXPECT_LT(y, 1000);
    const std::string numbers = lines[i].substr(0, lines[i].rfind(' '));
    EXPECT_EQ(numbers.find_first_not_of("0123456789. "), std::string::npos) << lines[i];
    smallest_x = std::min(smallest_x, x);
  }
  EXPECT_EQ(smallest_x, 5); // row 0 has the smallest u of the layout
}

// A cut angle of exactly 90 degrees cuts the cone along one straight seam.
// The golden file is what the builder and the writer made of the default
// cone at a right angle before such angles were refused for a while
// (commit 47ec425's parent): the page must be that, byte for byte, in either
// mode, since a right-angle cut reaches the top at the first step in both.
TEST(WriteCutoutPage, RightAngleIsTheClassicDevelopmentAsBefore)
{
  const std::string golden = ReadFile(std::string(PELVANOR_GOLDEN_DIR) + "/right_angle_cutout.ps");
  ASSERT_EQ(Lines(golden).size(), 608u); // six reference lines, 200 rim edges, two closing lines
  for (const bool equidistant : {false, true}) {
    SCOPED_TRACE(equidistant);
    Eigen::MatrixXd V, P, Vuv;
    Eigen::MatrixXi F;
    std::vector<int> outline;
    ASSERT_FALSE(CreateCylinderWithCut(3, 1.5, 5, V, F, P, 100, kPi / 2, equidistant, outline));
    EXPECT_EQ(V.rows(), 402);
    EXPECT_EQ(F.rows(), 201);
    EXPECT_EQ(outline.size(), 400u);
    UnwarpCylinder(V, F, Vuv);
    ASSERT_EQ(CutoutProblem(Vuv), "");
    EXPECT_EQ(Page(Vuv, outline), golden);
  }
}

TEST(WriteCutoutPage, EmptyOutlineAndUnnamedRows)
{
  const Eigen::MatrixXd Vuv = (Eigen::MatrixXd(3, 3) << 2, 3, 0, 4, 5, 0, 1, 1, 0).finished();
  EXPECT_EQ(Page(Vuv, {}),
            "0 0 moveto\n595 0 lineto\n595 0 closepath\n0 0 moveto\n0 842 lineto\n0 842 closepath\n"
            "0 setlinewidth stroke\nshowpage\n");
  // Row 2, which no pair names, still sets where the drawing starts.
  const std::vector<std::string> lines = Lines(Page(Vuv, {0, 1}));
  ASSERT_EQ(lines.size(), 11u);
  std::ostringstream expected;
  expected << 5 + (2 - 1) * (5950 / 210.0) << " " << 5 + (3 - 1) * (8420 / 297.0) << " moveto";
  EXPECT_EQ(lines[6], expected.str());
  EXPECT_EQ(lines[8], lines[7].substr(0, lines[7].size() - 6) + "closepath");
}

TEST_F(Folder, ReplaceFileLeavesOnlyTheTarget)
{
  std::string error;
  WriteFile(Path("out.ps"), "old contents");
  ASSERT_TRUE(ReplaceFile(Path("out.ps"), "new\n", error)) << error;
  EXPECT_EQ(ReadFile(Path("out.ps")), "new\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  struct stat info;
  ASSERT_EQ(::stat(Path("out.ps").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Folder, ReplaceFileFailuresKeepTheEarlierFile)
{
  ::mkdir(Path("folder").c_str(), 0755);
  WriteFile(Path("folder/inside"), "kept");
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"folder that does not exist", Path("missing/out.ps")},
      {"folder given as the file", Path("folder")},
      {"name too long", Path(std::string(300, 'n') + ".ps")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReplaceFile(c.path, "new\n", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
    EXPECT_EQ(ReadFile(Path("folder/inside")), "kept");
  }
}

TEST_F(Folder, ReplaceFileThatRunsOutOfSpace)
{
  // A file size limit fails the write part way, as a full disk would.
  WriteFile(Path("out.ps"), "old contents");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = ReplaceFile(Path("out.ps"), std::string(5000, 'x'), error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(ReadFile(Path("out.ps")), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
}

TEST_F(Folder, WritePostScriptCutoutReportsEachOutcome)
{
  const Eigen::MatrixXd fits = Box(3, 4), too_wide = Box(25, 4);
  const std::vector<int> outline = {0, 1};
  WriteFile(Path("kept.ps"), "old");
  const struct {
    const char* name;
    std::string path;
    Eigen::MatrixXd Vuv;
    bool written;
    std::string console;
  } cases[] = {
      {"written", Path("new.ps"), fits, true, ""},
      {"does not fit", Path("kept.ps"), too_wide, false,
       "[ERROR] Cannot fit 25x4 cutout  on 595x842 paper \n"},
      {"refused strip", Path("kept.ps"), Eigen::MatrixXd(0, 3), false, ""},
      {"cannot be written", Path("missing/x.ps"), fits, false,
       "[ERROR] Cannot write the cutout to \"" + Path("missing/x.ps") + "\": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleLines said;
    ::testing::internal::CaptureStdout();
    const bool written = WritePostScriptCutout(c.path, c.Vuv, outline, said) == CutoutOutcome::kWritten;
    Print(said);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(ReadFile(Path("kept.ps")), "old");
  }
  EXPECT_EQ(Lines(ReadFile(Path("new.ps"))).size(), 11u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"kept.ps", "new.ps"}));
}

} // namespace
