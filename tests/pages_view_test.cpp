// The pages view is the printout: the picture the window's worker draws of
// each page against what Ghostscript draws of the file Save writes, for the
// PDF, the PostScript pages and the one-page cutout; for SVG and DXF, which
// no renderer here reads, their texts and pages against the pictures'.
#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "FactsWorker.h"
#include "PagePicture.h"
#include "PictureFile.h"
#include "Pi.h"
#include "Template.h"
#include "text_files.h"

namespace {

// A picture as rows of 0xRRGGBB, from either source.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned> rgb;
  unsigned at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Pixels FromTexture(const meshview::TextureImage& t)
{
  Pixels p{t.width, t.height, std::vector<unsigned>(static_cast<size_t>(t.width) * t.height)};
  for (size_t i = 0; i < p.rgb.size(); ++i)
    p.rgb[i] = unsigned(t.rgba[4 * i]) << 16 | unsigned(t.rgba[4 * i + 1]) << 8 | t.rgba[4 * i + 2];
  return p;
}

// Output: the PNG at `path` through cairo; 0 x 0 when it cannot be read.
Pixels FromPng(const std::string& path)
{
  Pixels p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        unsigned pixel;
        std::memcpy(&pixel, data + static_cast<size_t>(y) * stride + 4 * x, 4);
        p.rgb[static_cast<size_t>(y) * p.width + x] = pixel & 0xFFFFFF;
      }
  }
  cairo_surface_destroy(s);
  return p;
}

// Ink: a pixel darker than `paper` in some channel.
bool Inked(unsigned c, int paper = 200)
{
  return int((c >> 16) & 255) < paper || int((c >> 8) & 255) < paper || int(c & 255) < paper;
}

// Output: the share of `a`'s inked pixels that have a touch of ink in `b`
// within `reach` pixels; `inked` counts a's. A touch, since a renderer may
// draw the thinnest line fainter.
double Matched(const Pixels& a, const Pixels& b, int reach, long& inked)
{
  const int w = b.width, h = b.height;
  long matched = 0;
  inked = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!Inked(a.at(x, y)))
        continue;
      ++inked;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < w && v < h && Inked(b.at(u, v), 245);
        }
      matched += found;
    }
  return inked > 0 ? static_cast<double>(matched) / inked : 0;
}

// Whether the two pictures draw the same lines and texts, to within a
// quarter of a millimetre at 8 pixels a millimetre: the antialiasing and
// the glyphs of two renderers differ, a piece out of place or a text
// missing does not hide.
bool SamePage(const Pixels& a, const Pixels& b, std::string& why)
{
  long ink_a = 0, ink_b = 0;
  const double ab = Matched(a, b, 2, ink_a), ba = Matched(b, a, 2, ink_b);
  why = std::to_string(ink_a) + " and " + std::to_string(ink_b) + " inked pixels, " + std::to_string(ab) +
        " and " + std::to_string(ba) + " of them matched";
  return std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1 && ink_a > 500 &&
         ink_b > 500 && ab > 0.97 && ba > 0.97;
}

// The design of `c1` and `c2` cm round, `h` cm high at `degrees`, into `path`.
Design Cone(double c1, double c2, double h, double degrees, const std::string& path)
{
  Design d;
  d.strip.r1 = c1 / (2 * kPi);
  d.strip.r2 = c2 / (2 * kPi);
  d.strip.h = h;
  d.strip.cut_angle = degrees * kPi / 180;
  d.path = path;
  return d;
}

class PagesView : public TempFolderTest {
protected:
  // The pictures the window shows of every page of `design`'s file, as
  // its worker draws them.
  std::vector<Pixels> Pictures(const Design& design, const Strip& strip)
  {
    FactsRequest request;
    request.design = design;
    request.strip = std::make_shared<const Strip>(strip);
    request.keep_pages = true;
    request.page = 0;
    FactsAnswer answer = AnswerFacts(request);
    std::vector<Pixels> pictures;
    const int pages = PrintedPageCount(*answer.facts);
    for (int page = 0; page < pages; ++page) {
      request.facts = answer.facts;
      request.page = page;
      const FactsAnswer drawn = AnswerFacts(request);
      EXPECT_TRUE(drawn.picture);
      if (drawn.picture)
        pictures.push_back(FromTexture(*drawn.picture));
    }
    facts = answer.facts;
    return pictures;
  }
  // What Ghostscript draws of the file at `dpi`, page by page.
  std::vector<Pixels> Ghostscript(const std::string& file, double dpi, bool a4)
  {
    const std::string out = Path("gs-%d.png");
    // Pages of an earlier file with more of them must not count as this one's.
    for (int i = 1; std::remove(Path("gs-" + std::to_string(i) + ".png").c_str()) == 0; ++i) {
    }
    char r[32];
    std::snprintf(r, sizeof r, "%.4f", dpi);
    const std::string command = std::string(GHOSTSCRIPT) +
                                " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -dTextAlphaBits=4 "
                                "-dGraphicsAlphaBits=4 -r" +
                                r + (a4 ? " -sPAPERSIZE=a4 -dFIXEDMEDIA" : "") + " -o '" + out + "' '" +
                                file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<Pixels> pages;
    for (int i = 1;; ++i) {
      Pixels p = FromPng(Path("gs-" + std::to_string(i) + ".png"));
      if (p.width == 0)
        break;
      pages.push_back(std::move(p));
    }
    return pages;
  }
  // Writes `design`'s file as Save does.
  void Save(const Design& design, const Strip& strip)
  {
    bool written = false;
    WriteTemplate(design, strip, written);
    ASSERT_TRUE(written) << design.path;
  }
  std::shared_ptr<const DesignFacts> facts;
};

TEST_F(PagesView, EachPageOfThePdfAndThePostScriptPagesIsThePictureShown)
{
  struct Case {
    const char* name;
    Design design;
  };
  Design glued = Cone(50, 30, 10, 10, Path("glued.pdf"));
  glued.sheet.glue = 5;
  Design pieces = Cone(50, 30, 10, 10, Path("pieces.ps"));
  pieces.pieces = true;
  const Case cases[] = {{"PDF", Cone(50, 30, 10, 10, Path("cone.pdf"))},
                        {"PDF with glue flaps", glued},
                        {"PostScript pages", pieces}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Strip strip = MakeStrip(c.design);
    const std::vector<Pixels> shown = Pictures(c.design, strip);
    Save(c.design, strip);
    const double scale = PagePictureScale(facts->sheets.page_width, facts->sheets.page_height);
    const std::vector<Pixels> printed = Ghostscript(c.design.path, 25.4 * scale, false);
    // Several pages (glue flaps take room), each shown.
    ASSERT_GE(shown.size(), 2u);
    ASSERT_EQ(printed.size(), shown.size());
    for (size_t page = 0; page < shown.size(); ++page) {
      std::string why;
      EXPECT_TRUE(SamePage(shown[page], printed[page], why)) << "page " << page + 1 << ": " << why;
    }
    // The comparison tells pages apart.
    std::string why;
    EXPECT_FALSE(SamePage(shown[0], printed[1], why)) << why;
  }
}

TEST_F(PagesView, ThePicturePrintedOnThePiecesIsShownOnThem)
{
  // Four blocks of colour, dark enough to count as ink everywhere.
  const int side = 64;
  std::vector<std::uint8_t> rgba(4 * side * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      std::uint8_t* t = &rgba[4 * (y * side + x)];
      t[0] = x < side / 2 ? 180 : 20;
      t[1] = y < side / 2 ? 40 : 120;
      t[2] = 90;
      t[3] = 255;
    }
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(EncodePng(side, side, rgba, png));
  const std::string art = Path("art.png");
  std::ofstream(art, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

  Design design = Cone(50, 30, 10, 10, Path("art.pdf"));
  design.image = art;
  const Strip strip = MakeStrip(design);
  const std::vector<Pixels> shown = Pictures(design, strip);
  Save(design, strip);
  const double scale = PagePictureScale(facts->sheets.page_width, facts->sheets.page_height);
  const std::vector<Pixels> printed = Ghostscript(design.path, 25.4 * scale, false);
  ASSERT_GE(shown.size(), 1u);
  ASSERT_EQ(printed.size(), shown.size());
  for (size_t page = 0; page < shown.size(); ++page) {
    std::string why;
    EXPECT_TRUE(SamePage(shown[page], printed[page], why)) << "page " << page + 1 << ": " << why;
  }
  // The same pages without the picture are not what prints.
  Design plain = design;
  plain.image.clear();
  const std::vector<Pixels> bare = Pictures(plain, strip);
  ASSERT_EQ(bare.size(), shown.size());
  std::string why;
  EXPECT_FALSE(SamePage(bare[0], printed[0], why)) << why;

  // The worker reads the picture once for the pages of one design, and
  // lets it go for another.
  PageArtCache cache;
  FactsRequest request;
  request.design = design;
  request.strip = std::make_shared<const Strip>(strip);
  request.page = 0;
  request.keep_pages = true;
  const FactsAnswer first = AnswerFacts(request, &cache);
  ASSERT_TRUE(cache.art && first.picture);
  const TemplatePicture* read = cache.art.get();
  request.facts = first.facts;
  const FactsAnswer again = AnswerFacts(request, &cache);
  EXPECT_EQ(cache.art.get(), read);
  ASSERT_TRUE(again.picture);
  EXPECT_EQ(again.picture->rgba, first.picture->rgba);
  request.design = plain;
  request.facts = nullptr;
  AnswerFacts(request, &cache);
  EXPECT_FALSE(cache.art);
}

TEST_F(PagesView, TheOnePageCutoutIsThePageItsWriterWrites)
{
  const Design design = Cone(18.84955592153876, 9.42477796076938, 5, 45, Path("cone.ps"));
  const Strip strip = MakeStrip(design);
  const std::vector<Pixels> shown = Pictures(design, strip);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(facts->cutout_problem, "");
  Save(design, strip);
  // 595 points across the picture's 210 mm: the page's points at its scale.
  const double scale = PagePictureScale(210, 297);
  const std::vector<Pixels> printed = Ghostscript(design.path, 72 * 210 * scale / 595, true);
  ASSERT_EQ(printed.size(), 1u);
  std::string why;
  EXPECT_TRUE(SamePage(shown[0], printed[0], why)) << why;

  // Not the layout of the pages: the strip unturned at the lower left.
  Design pdf = design;
  pdf.path = Path("cone.pdf");
  const std::vector<Pixels> other = Pictures(pdf, strip);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_FALSE(SamePage(other[0], printed[0], why)) << why;

  // A strip the cutout cannot take: the page's reference lines alone, as
  // no file is written, and the reason.
  const Design long_strip = Cone(60, 40, 20, 30, Path("long.ps"));
  const std::vector<Pixels> refused = Pictures(long_strip, MakeStrip(long_strip));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(facts->cutout_problem.rfind("Cannot fit ", 0), 0u) << facts->cutout_problem;
  EXPECT_EQ(facts->cutout.find("closepath",
                               facts->cutout.find("closepath", facts->cutout.find("closepath") + 1) + 1),
            std::string::npos)
      << "only the two reference lines";
}

// SVG and DXF are drawn by writers of their own from the same sheets: every
// text of every page shown is in the file, and the file has as many pages.
TEST_F(PagesView, TheSvgAndDxfHoldThePagesShown)
{
  for (const char* name : {"cone.svg", "cone.dxf"}) {
    SCOPED_TRACE(name);
    const Design design = Cone(50, 30, 10, 10, Path(name));
    const Strip strip = MakeStrip(design);
    const std::vector<Pixels> shown = Pictures(design, strip);
    bool written = false;
    const ConsoleLines lines = WriteTemplate(design, strip, written);
    ASSERT_TRUE(written);
    EXPECT_EQ(lines.front().find(": " + std::to_string(shown.size()) + " pages, "), 6 + Path(name).size())
        << lines.front();
    const std::string file = ReadFile(design.path);
    int texts = 0;
    for (const SheetPage& page : facts->sheets.pages)
      for (const SheetText& text : page.texts) {
        // The design line holds the file's name, written as each format writes text.
        if (text.text.find(name) != std::string::npos)
          continue;
        EXPECT_NE(file.find(text.text), std::string::npos) << text.text;
        ++texts;
      }
    EXPECT_GE(texts, 4);
  }
}

} // namespace
