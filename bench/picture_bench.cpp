// A picture on a template of 12 A4 pages: what it costs to read a
// 4,000 x 3,000 JPEG and to render each piece's picture at 300 dpi, and how
// many bytes the pages' pictures take.
//
//   build/bench/picture_bench
//
// The cone is `pelvanor 200 150 20 20 cone.pdf` (radii 31.8 and 23.9 cm,
// 20 cm high, cut at 20 degrees): 13 pieces on 12 pages of A4, none tiled.
// The picture is made here, a photograph's worth of detail, and written as
// a JPEG of quality 90. Counters:
//   BM_LoadPicture: file_bytes, held_bytes (the picture after shrinking to
//     what the cone needs at 300 dpi), width and height of it.
//   BM_RenderPieces: pages, pieces, megapixels rendered, raster_bytes (RGBA,
//     all pieces) and their most on one page.
//   BM_EncodeJpeg: the pieces' rasters as JPEG of quality 90: jpeg_bytes in
//     all and their most on one page.
//   BM_PictureTemplate: all three in a row, as writing the template would.
//   BM_WrittenTemplate/pdf, /ps, /svg: the template written end to end by
//     the program's own writer (WriteTemplate: pages laid out, the picture
//     read, every piece rendered, encoded and embedded, the file put in its
//     place), the strip already built: seconds, bytes_per_page of the file
//     and the pictures' JPEG bytes on its fullest page.
// The goal (a 12-page A4 template with such a picture written within 3 s
// and at most 4 MB a page) is printed after the benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <stb_image_write.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "FlatPicture.h"
#include "MakeSheets.h"
#include "Pelvanor.h"
#include "Pi.h"
#include "PictureFile.h"
#include "PiecePicture.h"
#include "PagePictures.h"
#include "SheetGeometry.h"
#include "Strip.h"
#include "Template.h"

namespace {

struct Template {
  StripShape shape;
  Eigen::MatrixXd V, P, Vuv;
  Eigen::MatrixXi F;
  std::vector<int> outline;
  StripRims rims;
  Sheets sheets;
  std::vector<int> page_of; // per piece number - 1
  std::string picture_path;
  size_t picture_file_bytes = 0;
};

// Fills `rgba` with a picture of a photograph's detail: smooth light, edges
// in every direction and fine texture, so that JPEG has work to do.
void MakeDetailedPicture(int width, int height, std::vector<std::uint8_t>& rgb)
{
  rgb.resize(3 * static_cast<size_t>(width) * height);
  unsigned noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
      const double rings = std::sin(60 * std::hypot(fx - 0.4, fy - 0.6));
      const double stripes = std::sin(0.05 * (x + 2 * y)) * std::sin(0.031 * (3 * x - y));
      const double grain = ((noise >> 24) & 0x3F) - 32.0;
      std::uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
      p[0] = static_cast<std::uint8_t>(std::clamp(128 + 90 * rings + grain, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(255 * fy + 40 * stripes + grain, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(255 * (1 - fx) - 50 * stripes + grain, 0.0, 255.0));
    }
}

const Template& TheTemplate()
{
  static Template t = [] {
    Template t;
    t.shape.r1 = 200 / (2 * kPi);
    t.shape.r2 = 150 / (2 * kPi);
    t.shape.h = 20;
    t.shape.cut_angle = 20 * kPi / 180;
    CreateStrip(t.shape, t.V, t.F, t.P, t.outline);
    UnwarpCylinder(t.V, t.F, t.Vuv);
    ReadStripRims(t.Vuv, t.outline, t.rims);
    MakeSheets(t.V, t.Vuv, t.outline, t.shape.h, StripGap(t.shape.h, t.shape.gap), SheetOptions(), t.sheets);
    t.page_of.assign(static_cast<size_t>(t.sheets.pieces), 0);
    for (size_t p = 0; p < t.sheets.pages.size(); ++p)
      for (const SheetPiece& piece : t.sheets.pages[p].pieces)
        t.page_of[static_cast<size_t>(piece.number - 1)] = static_cast<int>(p);

    std::vector<std::uint8_t> rgb;
    MakeDetailedPicture(4000, 3000, rgb);
    char path[] = "/tmp/pelvanor-picture-bench-XXXXXX.jpg";
    const int fd = mkstemps(path, 4);
    close(fd);
    t.picture_path = path;
    stbi_write_jpg(path, 4000, 3000, 3, rgb.data(), 90);
    FILE* f = std::fopen(path, "rb");
    std::fseek(f, 0, SEEK_END);
    t.picture_file_bytes = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
    return t;
  }();
  return t;
}

PictureImage LoadThePicture(const Template& t)
{
  PictureImage picture;
  const PictureProblem problem =
      LoadPicture(t.picture_path, t.shape, PictureFit::kStretch, kPictureDotsPerMm, picture);
  if (problem)
    std::fprintf(stderr, "%s\n", PictureProblemLine(problem).c_str());
  return picture;
}

// Every piece's picture, in piece order, each on its piece's own outline
// in the flat strip's frame (the pieces are not tiled, so each is its span
// whole).
void RenderPieces(const Template& t, const PictureImage& picture, std::vector<PieceRaster>& rasters)
{
  const ConePicture cone =
      MakeConePicture(t.shape, PictureFit::kStretch, picture.source_width, picture.source_height);
  FlatPicture flat;
  MakeFlatPicture(t.shape, cone, t.V, t.F, t.Vuv, flat);
  const double dots = PictureDotsPerMm(t.shape, cone, picture.width, picture.height, kPictureDotsPerMm);
  rasters.resize(t.sheets.spans.size());
  Eigen::MatrixX2d outline;
  for (size_t k = 0; k < t.sheets.spans.size(); ++k) {
    const Eigen::Vector2i rungs = t.sheets.spans[k];
    StripPolygon(t.rims, rungs(0), rungs(1), outline);
    RenderPiecePicture(flat, picture, RungFaces(rungs), outline, Rigid(), dots, kPictureBleed, rasters[k]);
  }
}

void EncodePieces(const std::vector<PieceRaster>& rasters, std::vector<std::vector<std::uint8_t>>& jpegs)
{
  jpegs.resize(rasters.size());
  for (size_t k = 0; k < rasters.size(); ++k)
    EncodeJpeg(rasters[k].width, rasters[k].height, rasters[k].rgba, 90, jpegs[k]);
}

// Threads a writer would spread the pieces over: the machine's cores, at
// most 8, since each holds a piece's raster (up to 80 MB with its scratch).
unsigned WriterThreads()
{
  return std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
}

// Each piece rendered and encoded on its own, `threads` at a time, as a
// writer may: the pieces share only what they read. Only the JPEG bytes
// are kept.
void RenderAndEncodeInParallel(const Template& t, const PictureImage& picture, unsigned threads,
                               std::vector<std::vector<std::uint8_t>>& jpegs)
{
  const ConePicture cone =
      MakeConePicture(t.shape, PictureFit::kStretch, picture.source_width, picture.source_height);
  FlatPicture flat;
  MakeFlatPicture(t.shape, cone, t.V, t.F, t.Vuv, flat);
  const double dots = PictureDotsPerMm(t.shape, cone, picture.width, picture.height, kPictureDotsPerMm);
  jpegs.assign(t.sheets.spans.size(), {});
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&] {
      PieceRaster raster;
      Eigen::MatrixX2d outline;
      for (size_t k = next++; k < t.sheets.spans.size(); k = next++) {
        const Eigen::Vector2i rungs = t.sheets.spans[k];
        StripPolygon(t.rims, rungs(0), rungs(1), outline);
        RenderPiecePicture(flat, picture, RungFaces(rungs), outline, Rigid(), dots, kPictureBleed, raster);
        EncodeJpeg(raster.width, raster.height, raster.rgba, 90, jpegs[k]);
      }
    });
  for (std::thread& w : workers)
    w.join();
}

// The most bytes on one page, `bytes` per piece.
double MostOnAPage(const Template& t, const std::vector<size_t>& bytes)
{
  std::vector<double> page(t.sheets.pages.size(), 0.0);
  for (size_t k = 0; k < bytes.size(); ++k)
    page[static_cast<size_t>(t.page_of[k])] += static_cast<double>(bytes[k]);
  return *std::max_element(page.begin(), page.end());
}

std::map<std::string, double> least_seconds;

void Keep(const std::string& name, double seconds)
{
  const auto found = least_seconds.find(name);
  if (found == least_seconds.end() || seconds < found->second)
    least_seconds[name] = seconds;
}

void BM_LoadPicture(benchmark::State& state)
{
  const Template& t = TheTemplate();
  PictureImage picture;
  for (auto _ : state) {
    picture = LoadThePicture(t);
    benchmark::DoNotOptimize(picture.rgba.data());
  }
  state.counters["file_bytes"] = static_cast<double>(t.picture_file_bytes);
  state.counters["held_bytes"] = static_cast<double>(picture.rgba.size());
  state.counters["width"] = picture.width;
  state.counters["height"] = picture.height;
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderPieces(benchmark::State& state)
{
  const Template& t = TheTemplate();
  const PictureImage picture = LoadThePicture(t);
  std::vector<PieceRaster> rasters;
  for (auto _ : state) {
    RenderPieces(t, picture, rasters);
    benchmark::DoNotOptimize(rasters.data());
  }
  std::vector<size_t> bytes;
  double pixels = 0;
  for (const PieceRaster& r : rasters) {
    bytes.push_back(r.rgba.size());
    pixels += static_cast<double>(r.width) * r.height;
  }
  state.counters["pages"] = static_cast<double>(t.sheets.pages.size());
  state.counters["pieces"] = static_cast<double>(t.sheets.pieces);
  state.counters["megapixels"] = pixels / 1e6;
  state.counters["raster_bytes"] = pixels * 4;
  state.counters["raster_bytes_most_page"] = MostOnAPage(t, bytes);
}
BENCHMARK(BM_RenderPieces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EncodeJpeg(benchmark::State& state)
{
  const Template& t = TheTemplate();
  std::vector<PieceRaster> rasters;
  RenderPieces(t, LoadThePicture(t), rasters);
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (auto _ : state) {
    EncodePieces(rasters, jpegs);
    benchmark::DoNotOptimize(jpegs.data());
  }
  std::vector<size_t> bytes;
  double all = 0;
  for (const auto& j : jpegs) {
    bytes.push_back(j.size());
    all += static_cast<double>(j.size());
  }
  state.counters["jpeg_bytes"] = all;
  state.counters["jpeg_bytes_most_page"] = MostOnAPage(t, bytes);
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PictureTemplate(benchmark::State& state)
{
  const Template& t = TheTemplate();
  std::vector<PieceRaster> rasters;
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RenderPieces(t, LoadThePicture(t), rasters);
    EncodePieces(rasters, jpegs);
    Keep("template", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(jpegs.data());
  }
  std::vector<size_t> bytes;
  for (const auto& j : jpegs)
    bytes.push_back(j.size());
  Keep("most_page_bytes", MostOnAPage(t, bytes));
}
BENCHMARK(BM_PictureTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PictureTemplateThreaded(benchmark::State& state)
{
  const Template& t = TheTemplate();
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RenderAndEncodeInParallel(t, LoadThePicture(t), WriterThreads(), jpegs);
    Keep("threaded", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(jpegs.data());
  }
  state.counters["threads"] = WriterThreads();
}
BENCHMARK(BM_PictureTemplateThreaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The design of the benchmark's cone with the picture, writing `file`.
Design PictureDesign(const Template& t, const std::string& file)
{
  const std::string image = "-image=" + t.picture_path;
  // PostScript on pages, as the other formats are.
  const char* argv[] = {"pelvanor", "200", "150", "20", "20", file.c_str(), image.c_str(), "-pieces"};
  return ReadCommandLine(8, argv).design;
}

void BM_WrittenTemplate(benchmark::State& state, const char* extension)
{
  const Template& t = TheTemplate();
  char folder[] = "/tmp/pelvanor-picture-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no folder");
    return;
  }
  const std::string file = std::string(folder) + "/cone." + extension;
  const Design design = PictureDesign(t, file);
  const Strip strip = MakeStrip(design);
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool written = false;
    const ConsoleLines lines = WriteTemplate(design, strip, written);
    Keep(std::string("written ") + extension,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!written) {
      state.SkipWithError(lines.empty() ? "not written" : lines[0].c_str());
      least_seconds.erase(std::string("written ") + extension);
      return;
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    bytes = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
  }
  // The pictures of the fullest page, as the writer embeds them.
  Sheets sheets;
  MakeDesignSheets(design, strip, sheets);
  TemplatePicture picture;
  LoadTemplatePicture(design, strip, &sheets, picture);
  double most = 0;
  std::vector<PageImage> images;
  for (const SheetPage& page : sheets.pages) {
    RenderPageImages(picture, page, images);
    double on_page = 0;
    for (const PageImage& image : images)
      on_page += static_cast<double>(image.jpeg.size());
    most = std::max(most, on_page);
  }
  const double pages = static_cast<double>(sheets.pages.size());
  state.counters["pages"] = pages;
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
  state.counters["jpeg_bytes_most_page"] = most;
  Keep(std::string("bytes per page ") + extension, static_cast<double>(bytes) / pages);
  Keep("jpeg most page", most);
  std::remove(file.c_str());
  rmdir(folder);
}
BENCHMARK_CAPTURE(BM_WrittenTemplate, pdf, "pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WrittenTemplate, ps, "ps")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_WrittenTemplate, svg, "svg")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (least_seconds.count("template")) {
    const double seconds = least_seconds["template"], page = least_seconds["most_page_bytes"];
    std::printf("\n%-72s %10s %8s  %s\n", "goal", "measured", "limit", "met");
    std::printf("%-72s %9.2fs %7.0fs  %s\n",
                "read, render and encode the pictures of 12 A4 pages, 4000x3000 JPEG", seconds, 3.0,
                seconds <= 3 ? "yes" : "no");
    const double threaded = least_seconds["threaded"];
    std::printf("%-72s %9.2fs %7.0fs  %s\n",
                ("the same, pieces spread over " + std::to_string(WriterThreads()) + " threads").c_str(),
                threaded, 3.0, threaded <= 3 ? "yes" : "no");
    std::printf("%-72s %8.2fMB %6.0fMB  %s\n", "the pictures' JPEG bytes on the fullest page", page / 1e6,
                4.0, page <= 4e6 ? "yes" : "no");
  }
  for (const char* extension : {"pdf", "ps", "svg"}) {
    const std::string name = std::string("written ") + extension;
    if (!least_seconds.count(name))
      continue;
    const double seconds = least_seconds[name],
                 page = least_seconds[std::string("bytes per page ") + extension];
    std::printf("%-72s %9.2fs %7.0fs  %s\n",
                ("the 12-page template written end to end as ." + std::string(extension)).c_str(), seconds,
                3.0, seconds <= 3 ? "yes" : "no");
    std::printf("%-72s %8.2fMB %6.0fMB  %s\n",
                ("  its file's bytes per page, ." + std::string(extension)).c_str(), page / 1e6, 4.0,
                page <= 4e6 ? "yes" : "no");
  }
  if (least_seconds.count("jpeg most page"))
    std::printf("%-72s %8.2fMB %6.0fMB  %s\n", "  the pictures' JPEG bytes on its fullest page",
                least_seconds["jpeg most page"] / 1e6, 4.0,
                least_seconds["jpeg most page"] <= 4e6 ? "yes" : "no");
  std::remove(TheTemplate().picture_path.c_str());
  return 0;
}
