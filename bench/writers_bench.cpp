// What writing a template's file costs, format by format: pages per second,
// and the peak memory of a run that writes one, at about 100 and about
// 1,000 pages, streamed page by page into the file as the program writes it
// and, to compare, made whole in memory first.
//
//   build/bench/writers_bench --benchmark_repetitions=3
//                                all benchmarks, then the memory and the goals
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "DxfWriter.h"
#include "PdfWriter.h"
#include "ReplaceFile.h"
#include "Strip.h"
#include "SvgWriter.h"
#include "Template.h"

namespace {

// Cones whose templates fill about as many A4 pages as they are named for,
// about one piece to a page; none is tiled.
struct Size {
  const char* name;
  // The words that follow the program's name on its command line, kept as text because
  // ReadCommandLine parses them.
  std::vector<std::string> cone;
};

// The list is a function-local static, so the pointers to its elements that Register hands to the
// benchmarks stay valid for the whole run.
const std::vector<Size>& Sizes()
{
  static const std::vector<Size> sizes = {
      {"100", {"200", "200", "250", "4"}},
      {"1000", {"700", "700", "730", "2"}},
  };
  return sizes;
}

// One output format and its two ways of writing: stream passes the content to a sink, whole
// collects it in a string. The wrappers give the writers of all formats one signature, so the
// benchmarks can treat them alike.
struct Format {
  const char* name;
  // Words added after the output path, such as -pieces for ps.
  std::vector<std::string> more;
  std::function<bool(const Sheets&, const ContentSink&, std::string&)> stream;
  std::function<bool(const Sheets&, std::string&, std::string&)> whole;
};

const std::vector<Format>& Formats()
{
  static const std::vector<Format> formats = {
      {"pdf",
       {},
       [](const Sheets& s, const ContentSink& p, std::string& e) { return WritePdfSheets(s, p, e); },
       [](const Sheets& s, std::string& c, std::string& e) { return WritePdfSheets(s, c, e); }},
      {"ps",
       {"-pieces"},
       [](const Sheets& s, const ContentSink& p, std::string& e) { return WritePostScriptSheets(s, p, e); },
       [](const Sheets& s, std::string& c, std::string& e) { return WritePostScriptSheets(s, c, e); }},
      {"svg",
       {},
       [](const Sheets& s, const ContentSink& p, std::string&) { return WriteSvgSheets(s, p); },
       [](const Sheets& s, std::string& c, std::string&) {
         WriteSvgSheets(s, c);
         return true;
       }},
      {"dxf",
       {},
       [](const Sheets& s, const ContentSink& p, std::string& e) { return WriteDxfSheets(s, p, e); },
       [](const Sheets& s, std::string& c, std::string& e) { return WriteDxfSheets(s, c, e); }},
  };
  return formats;
}

// An unknown name ends the process with status 1, so callers need no check.
const Format& FormatNamed(const std::string& name)
{
  for (const Format& format : Formats())
    if (name == format.name)
      return format;
  std::fprintf(stderr, "no format %s\n", name.c_str());
  std::exit(1);
}

const Size& SizeNamed(const std::string& name)
{
  for (const Size& size : Sizes())
    if (name == size.name)
      return size;
  std::fprintf(stderr, "no size %s\n", name.c_str());
  std::exit(1);
}

// The folder the files go to, made once, removed at the end.
const std::string& Folder()
{
  static const std::string folder = [] {
    // An empty TMPDIR counts as unset and falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelvanor-bench-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // name holds the real path afterwards.
    if (!::mkdtemp(name.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return name;
  }();
  return folder;
}

struct Made {
  Design design;
  Strip strip;
  Sheets sheets;
};

// The template of `size` in `format`, as the program lays it out.
Made MakeTemplate(const Size& size, const Format& format)
{
  // Builds the line a user would type: for size 100 in ps, pelvanor 200 200 250 4, then the path
  // ending in cone.ps, then -pieces.
  std::vector<std::string> words = {"pelvanor"};
  words.insert(words.end(), size.cone.begin(), size.cone.end());
  words.push_back(Folder() + "/cone." + format.name);
  words.insert(words.end(), format.more.begin(), format.more.end());
  std::vector<const char*> argv;
  // These pointers lead into the strings of words, which must not change from here until
  // ReadCommandLine has returned.
  for (const std::string& word : words)
    argv.push_back(word.c_str());
  Made made;
  made.design = ReadCommandLine(static_cast<int>(argv.size()), argv.data()).design;
  made.strip = MakeStrip(made.design);
  MakeDesignSheets(made.design, made.strip, made.sheets);
  return made;
}

// The library may call a benchmark function several times to settle its iteration count and for
// repetitions, so each template is laid out once and kept. Adding to a std::map leaves references
// to its other elements valid.
const Made& Cached(const Size& size, const Format& format)
{
  static std::map<std::string, Made> made;
  const std::string key = std::string(size.name) + format.name;
  auto found = made.find(key);
  if (found == made.end())
    found = made.emplace(key, MakeTemplate(size, format)).first;
  return found->second;
}

// Writes `made` as the program does, streamed into its file.
bool Stream(const Made& made, const Format& format, std::string& error)
{
  return ReplaceFileWith(
      made.design.path,
      [&](const ContentSink& put, std::string& e) { return format.stream(made.sheets, put, e); }, error);
}

// Times only the write: the template is fetched before the loop, so its layout stays out of the
// figures. A failed write marks the run, and Collector then passes over it.
void BM_Write(benchmark::State& state, const Size* size, const Format* format)
{
  const Made& made = Cached(*size, *format);
  for (auto _ : state) {
    std::string error;
    if (!Stream(made, *format, error))
      state.SkipWithError(error.c_str());
  }
  // The page count is multiplied by the iterations and divided by the elapsed real time: 100 pages
  // written 5 times in 2 s give 250 pages/s.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(made.sheets.pages.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages"] = static_cast<double>(made.sheets.pages.size());
}

// The names, such as Write/pdf/100, are the keys by which PrintFigures later looks up the rates,
// so both places must build them alike.
void Register()
{
  for (const Format& format : Formats())
    for (const Size& size : Sizes())
      benchmark::RegisterBenchmark((std::string("Write/") + format.name + "/" + size.name).c_str(), BM_Write,
                                   &size, &format)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
}

// ru_maxrss is a high-water mark, in kB on Linux, that never falls while the process lives. That
// is why each measurement gets a process of its own.
long PeakKilobytes()
{
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A fresh process's peak memory before and after it writes one template:
// the strip and its pages first, then the file, streamed or made whole.
// Prints "pages before after" in kB.
int PeakChild(const std::string& format_name, const std::string& size_name, bool whole)
{
  const Format& format = FormatNamed(format_name);
  const Made made = MakeTemplate(SizeNamed(size_name), format);
  // Taken once the layout is complete, so the growth after it belongs to the writing. It stays 0
  // if writing fits within the peak that the layout already reached.
  const long before = PeakKilobytes();
  std::string error, content;
  const bool ok =
      whole ? format.whole(made.sheets, content, error) && ReplaceFile(made.design.path, content, error)
            : Stream(made, format, error);
  if (!ok) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%zu %ld %ld\n", made.sheets.pages.size(), before, PeakKilobytes());
  return 0;
}

struct Peak {
  double pages = 0, before = 0, after = 0; // kB
};

// Runs this same program again in --peak mode and reads the line it prints. The quotes keep a path
// with spaces in one piece for the shell.
Peak MeasurePeak(const char* self, const Format& format, const Size& size, bool whole)
{
  const std::string command =
      std::string("'") + self + "' --peak " + format.name + " " + size.name + (whole ? " whole" : " stream");
  Peak peak;
  FILE* pipe = ::popen(command.c_str(), "r");
  // Three figures and a zero exit status are both required; otherwise the result goes back to all
  // zeros.
  if (!pipe || std::fscanf(pipe, "%lf %lf %lf", &peak.pages, &peak.before, &peak.after) != 3 ||
      ::pclose(pipe) != 0)
    peak = Peak();
  return peak;
}

// The figures of each run kept by name: pages per second, the best of the
// repetitions (each run's own, so not with aggregates only).
class Collector : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      // Aggregates such as the mean are no runs of their own, and a failed run has no usable rate.
      if (run.run_type != Run::RT_Iteration || run.error_occurred)
        continue;
      const auto found = run.counters.find("pages/s");
      if (found == run.counters.end())
        continue;
      // function_name is the name as registered, without the suffixes for the time settings that
      // the full run name carries, so it matches the key PrintFigures builds.
      const std::string name = run.run_name.function_name;
      // A new entry starts at 0, so the first repetition sets it and later ones can only raise it.
      double& best = pages_per_second[name];
      best = std::max(best, static_cast<double>(found->second));
    }
    benchmark::ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> pages_per_second;
};

void PrintFigures(const char* self, const std::map<std::string, double>& rates)
{
  std::printf("\n%-6s %-5s %12s %12s %12s %12s %12s\n", "format", "pages", "pages/s", "strip+pages",
              "streamed", "whole", "streamed-");
  std::printf("%-6s %-5s %12s %12s %12s %12s %12s\n", "", "", "", "MB", "peak MB", "peak MB", "strip MB");
  double worst_above = 0, worst_linear = INFINITY;
  for (const Format& format : Formats()) {
    double rate_small = 0, rate_large = 0;
    for (const Size& size : Sizes()) {
      const Peak streamed = MeasurePeak(self, format, size, false);
      const Peak whole = MeasurePeak(self, format, size, true);
      const auto found = rates.find(std::string("Write/") + format.name + "/" + size.name);
      // A benchmark that was filtered out or failed has no rate, and NAN carries that through to
      // the goal below.
      const double rate = found == rates.end() ? NAN : found->second;
      (std::string(size.name) == "100" ? rate_small : rate_large) = rate;
      // From kB to MB: 51200 before and 61440 after give 10.0.
      const double above = (streamed.after - streamed.before) / 1024;
      worst_above = std::max(worst_above, above);
      std::printf("%-6s %5.0f %12.0f %12.1f %12.1f %12.1f %12.1f\n", format.name, streamed.pages, rate,
                  streamed.before / 1024, streamed.after / 1024, whole.after / 1024, above);
    }
    // The larger template's rate over the smaller one's: 900 against 1000 pages/s gives 0.9, which
    // meets the 0.8 goal.
    const double linear = rate_large / rate_small;
    // std::min may drop a NAN depending on the order of its arguments, so it is tested for and
    // kept once seen. It then fails the >= 0.8 comparison, and a goal with a missing rate prints
    // NO.
    worst_linear = std::isnan(linear) || std::isnan(worst_linear) ? NAN : std::min(worst_linear, linear);
  }
  std::printf("\n%-62s %10s %8s  %s\n", "goal", "measured", "limit", "met");
  std::printf("%-62s %10.1f %8s  %s\n", "memory above the strip and its pages while writing, MB", worst_above,
              "<=200", worst_above <= 200 ? "yes" : "NO");
  std::printf("%-62s %10.2f %8s  %s\n", "linear: pages/s at 1,000 pages over pages/s at 100, least",
              worst_linear, ">=0.8", worst_linear >= 0.8 ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
  // The child mode comes before any benchmark is registered or run, so their memory cannot enter
  // its peak. The words are those MeasurePeak writes, such as --peak pdf 100 stream.
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
    const int status = PeakChild(argv[2], argv[3], std::strcmp(argv[4], "whole") == 0);
    // Each child makes a folder of its own, so it removes that one before it leaves.
    std::filesystem::remove_all(Folder());
    return status;
  }
  Register();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // The link is resolved here, in this process; passed on as it stands, it would name the shell
  // that popen starts. The temporary path lives until PrintFigures returns.
  PrintFigures(std::filesystem::read_symlink("/proc/self/exe").c_str(), collector.pages_per_second);
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}
