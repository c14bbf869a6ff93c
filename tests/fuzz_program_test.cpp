// The command line fuzzed: the real program (sanitized in the sanitized
// build) run on random argument vectors of numbers in odd notations,
// repeated and empty options, unknown words and options with odd values.
// Every run must end with exit status 0 and either a file or an [ERROR]
// line, never both, and print nothing on standard error (where a sanitizer
// reports). The seed is fixed and printed; PELVANOR_SEED=N and
// PELVANOR_FUZZ_RUNS=N run others, to explore or to repeat a failure.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "child_run.h"
#include "text_files.h"

namespace {

// Each run takes a fraction of a second, a second in the sanitized build at
// worst: the cones are small or refused, and the bound refuses what would
// take long to lay out.
constexpr double kRunSeconds = 60;
// Four seeds, so that the runs share out over parallel test jobs; about
// 0.1 s a run in the sanitized build, so some 7 s for each.
const std::vector<unsigned> kSeeds = {20261218, 1, 2, 3};
constexpr int kRuns = 60;

std::vector<unsigned> Seeds()
{
  if (const char* given = std::getenv("PELVANOR_SEED"))
    return {static_cast<unsigned>(std::strtoul(given, nullptr, 10))};
  return kSeeds;
}

int RunsToDo()
{
  const char* given = std::getenv("PELVANOR_FUZZ_RUNS");
  return given ? std::atoi(given) : kRuns;
}

class Draw {
public:
  explicit Draw(unsigned seed) : random_(seed) {}

  bool Chance(double p) { return unit_(random_) < p; }
  double Uniform(double low, double high) { return low + (high - low) * unit_(random_); }
  template <typename T> const T& Pick(const std::vector<T>& from)
  {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random_)];
  }

  // `value` written as a user might, or as a careless one would.
  std::string Number(double value)
  {
    char text[64];
    switch (std::uniform_int_distribution<int>(0, 11)(random_)) {
    case 0:
      std::snprintf(text, sizeof text, "%.0f", value);
      return text;
    case 1:
      std::snprintf(text, sizeof text, "%e", value); // 1.885000e+01
      return text;
    case 2:
      std::snprintf(text, sizeof text, "%a", value); // hexadecimal, which atof reads
      return text;
    case 3: {
      std::snprintf(text, sizeof text, "%.3f", value);
      std::string comma = text;
      const size_t point = comma.find('.');
      if (point != std::string::npos)
        comma[point] = ',';
      return comma;
    }
    case 4:
      std::snprintf(text, sizeof text, " %g", value);
      return text;
    case 5:
      std::snprintf(text, sizeof text, "%g ", value);
      return text;
    case 6:
      std::snprintf(text, sizeof text, "+%g", value);
      return text;
    case 7:
      std::snprintf(text, sizeof text, "%gcm", value);
      return text;
    case 8:
      std::snprintf(text, sizeof text, "%.17g", value);
      return text;
    default:
      std::snprintf(text, sizeof text, "%g", value);
      return text;
    }
  }

  // Text that is hardly a number at all.
  std::string Odd()
  {
    return Pick<std::string>({"",       "abc",      "inf",   "-inf",   "nan",
                              "NAN",    "infinity", "1e400", "-1e400", "1e308",
                              "1e-320", "-0",       "0",     "0x",     "0x1p-1074",
                              "3O",     "1,2,3",    ",5",    "5,",     "--5",
                              ". ",     " ",        "1e",    "0x10",   "-57.29577951308232",
                              "\t7",    "１８"});
  }

  // A circumference, a height or a cut angle: mostly sound, often not.
  std::string Value(int position)
  {
    if (Chance(0.06))
      return Odd();
    if (position == 4) {
      if (Chance(0.06))
        return Number(Pick<double>({0, 90, 180, -45, 1e-4, 89.9999999, 45.0000001, 1e-300}));
      return Number(Uniform(2, 89));
    }
    if (Chance(0.04))
      return Number(Pick<double>({0, -5, 1e5, 100000.0000001, 0.001, 0.0009, 1e6}));
    return Number(position == 3 ? Uniform(0.5, 60) : Uniform(1, 250));
  }

  std::string File()
  {
    return Pick<std::string>({"f.ps", "f.pdf", "f.svg", "f.dxf", "F.PDF", "f.eps", "f.Svg", "missing/f.pdf",
                              "c\xc3\xb4ne.pdf", "\xff.svg", "a b.dxf", "%%p^J.dxf", "-equidistant", ".ps",
                              std::string(250, 'n') + ".pdf", std::string(120, '\xc3') + ".svg"});
  }

  std::string Option()
  {
    const std::string name = Pick<std::string>({"-equidistant", "-pieces", "-paper", "-margin", "-glue",
                                                "-gap", "-maxpages", "-noviewer=1", "-paperr=a4", "--pieces",
                                                "x", "", "-", "=", "-paper=", "-Paper=a4"});
    if (name == "-paper")
      return name + "=" +
             Pick<std::string>({"a4",          "A3",    "a5",  "letter", "LEGAL",       "305x305", "420X297",
                                "80x50",       "0x100", "b9",  "",       "215,9x279,4", "1e3x1e3", "nanxnan",
                                "10000x10001", "x",     "a4 ", "100x45", "297x210",     "120x47"});
    if (name == "-margin" || name == "-glue" || name == "-gap")
      return name + (Chance(0.1) ? "" : "=") +
             (Chance(0.2) ? Odd() : Number(Pick<double>({0, 0.5, 1, 2.5, 5, 10, 12.5, 50, 84, 200})));
    if (name == "-maxpages")
      return name + "=" +
             Pick<std::string>({"1", "5", "1000", "100000", "100001", "0", "-1", "1e3", "0x10", ""});
    return name;
  }

  // A whole command line after the program's name; -noviewer always among
  // the options, so that no run waits for a window.
  std::vector<std::string> Arguments()
  {
    std::vector<std::string> args;
    if (Chance(0.08)) {
      // Fewer than five arguments: the usage text and the defaults.
      const int count = std::uniform_int_distribution<int>(0, 3)(random_);
      for (int i = 0; i < count; ++i)
        args.push_back(Chance(0.5) ? Value(1) : Option());
      args.insert(args.begin() + std::uniform_int_distribution<int>(0, count)(random_), "-noviewer");
      return args;
    }
    for (int position = 1; position <= 4; ++position)
      args.push_back(Value(position));
    args.push_back(File());
    const int options = std::uniform_int_distribution<int>(0, 5)(random_);
    for (int i = 0; i < options; ++i) {
      args.push_back(Option());
      if (Chance(0.15))
        args.push_back(args.back()); // the same option again
    }
    args.insert(args.begin() + 5 + std::uniform_int_distribution<int>(0, options)(random_), "-noviewer");
    return args;
  }

private:
  std::mt19937 random_;
  std::uniform_real_distribution<double> unit_{0, 1};
};

std::string Shown(const std::vector<std::string>& args)
{
  std::string shown = "pelvanor";
  for (const std::string& a : args) {
    shown += " '";
    for (const char c : a)
      shown += c == '\'' ? std::string("'\\''") : std::string(1, c);
    shown += "'";
  }
  return shown;
}

// Every name under `dir`, folders included.
std::vector<std::string> Everything(const std::string& dir)
{
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  for (dirent* e; d && (e = ::readdir(d));) {
    const std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    names.push_back(name);
  }
  if (d)
    ::closedir(d);
  return names;
}

class Fuzz : public TempFolderTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(Fuzz, EveryCommandLineEndsWellAndSaysOrWrites)
{
  // The sanitized build's leak checker lists the suppressions it used, on
  // standard error; that is no report.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  ::setenv("LSAN_OPTIONS",
           ((lsan ? std::string(lsan) + ":" : std::string()) + "print_suppressions=0").c_str(), 1);
  const unsigned seed = GetParam();
  const int runs = RunsToDo();
  std::printf("PELVANOR_SEED=%u PELVANOR_FUZZ_RUNS=%d\n", seed, runs);
  Draw draw(seed);
  ChildLimits limits;
  limits.seconds = kRunSeconds;
  double slowest = 0, total = 0;
  std::string slowest_run;
  int written = 0, refused = 0;
  for (int run = 0; run < runs; ++run) {
    const std::vector<std::string> args = draw.Arguments();
    const std::string shown = Shown(args);
    SCOPED_TRACE(::testing::Message() << "run " << run << ": " << shown);
    std::system(("rm -rf '" + dir_ + "'/* '" + dir_ + "'/.[!.]*").c_str());
    const ChildRun child = RunChild(PELVANOR_BINARY, args, dir_, limits);
    total += child.seconds;
    if (child.seconds > slowest) {
      slowest = child.seconds;
      slowest_run = shown;
    }
    ASSERT_FALSE(child.timed_out);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    EXPECT_EQ(child.err, "");
    bool error = false;
    for (const std::string& line : Lines(child.out))
      error = error || line.rfind("[ERROR] ", 0) == 0;
    const std::vector<std::string> files = Everything(dir_);
    EXPECT_NE(error, !files.empty()) << child.out << (files.empty() ? "no file" : "file " + files[0]);
    written += !files.empty();
    refused += error;
    if (HasFailure()) {
      std::printf("failed: %s\n", shown.c_str());
      break;
    }
  }
  std::printf("%d runs: %d wrote a file, %d said why not; %.1f s in all, the slowest %.2f s: %s\n", runs,
              written, refused, total, slowest, slowest_run.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Fuzz, ::testing::ValuesIn(Seeds()));

} // namespace
