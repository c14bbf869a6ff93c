// The picture on the template's pages: what Ghostscript prints from the PDF
// and PostScript pages at each point of every piece is the picture's colour
// at that point's place on the cone, with no paper showing inside any
// outline; the SVG carries one image per piece in a layer under the cut
// layer; and a bad picture stops the template through the program with one
// line, the earlier file untouched.
#include <Eigen/LU>
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CommandLine.h"
#include "Cutout.h"
#include "PagePictures.h"
#include "PdfWriter.h"
#include "PolygonClipping.h"
#include "SheetGeometry.h"
#include "SvgWriter.h"
#include "Template.h"
#include "program_run.h"

namespace {

// The generated picture: kColumns x kRows blocks of kBlockWidth x
// kBlockHeight texels, each of its own colour, so that a point that lands
// a block off shows it. Round the cones of the tests it has about 8 texels
// to the mm either way, and so prints at that resolution.
constexpr int kColumns = 8, kRows = 4, kBlockWidth = 300, kBlockHeight = 200;

std::array<int, 3> BlockColour(int column, int row)
{
  return {30 + 28 * column, 40 + 50 * row, 200 - 14 * column - 20 * row};
}

std::string BlocksPng()
{
  const int width = kColumns * kBlockWidth, height = kRows * kBlockHeight;
  std::vector<std::uint8_t> rgba(4 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::array<int, 3> c = BlockColour(x / kBlockWidth, y / kBlockHeight);
      std::uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
      p[0] = static_cast<std::uint8_t>(c[0]);
      p[1] = static_cast<std::uint8_t>(c[1]);
      p[2] = static_cast<std::uint8_t>(c[2]);
      p[3] = 255;
    }
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(EncodePng(width, height, rgba, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// A page rendered by Ghostscript, `dots` pixels to the mm.
struct Render {
  int width = 0, height = 0;
  double dots = 0;
  std::string rgb;

  // The mean colour of the 3 x 3 pixels round (x, y) mm.
  std::array<double, 3> At(double x, double y) const
  {
    std::array<double, 3> sum = {0, 0, 0};
    const int cx = static_cast<int>(x * dots), cy = static_cast<int>(y * dots);
    int n = 0;
    for (int py = std::max(cy - 1, 0); py <= std::min(cy + 1, height - 1); ++py)
      for (int px = std::max(cx - 1, 0); px <= std::min(cx + 1, width - 1); ++px, ++n)
        for (int k = 0; k < 3; ++k)
          sum[k] += static_cast<unsigned char>(rgb[3 * (static_cast<size_t>(py) * width + px) + k]);
    for (double& s : sum)
      s /= std::max(n, 1);
    return sum;
  }
};

Render ReadPpm(const std::string& path, double dots)
{
  const std::string data = ReadFile(path);
  Render render;
  render.dots = dots;
  std::istringstream in(data);
  std::string magic;
  in >> magic;
  EXPECT_EQ(magic, "P6");
  // Ghostscript says who made it in a comment.
  std::vector<int> header;
  while (header.size() < 3 && in) {
    in >> std::ws;
    std::string comment;
    if (in.peek() == '#')
      std::getline(in, comment);
    else
      header.push_back(0), in >> header.back();
  }
  in.get();
  EXPECT_EQ(header.size(), 3u);
  if (header.size() != 3)
    return render;
  render.width = header[0];
  render.height = header[1];
  render.rgb = data.substr(static_cast<size_t>(in.tellg()));
  EXPECT_EQ(render.rgb.size(), 3 * static_cast<size_t>(render.width) * render.height);
  return render;
}

double DistanceToPolyline(const Eigen::MatrixX2d& P, bool closed, const Eigen::Vector2d& p)
{
  double least = INFINITY;
  const Eigen::Index n = P.rows(), segments = closed ? n : n - 1;
  for (Eigen::Index i = 0; i < segments; ++i) {
    const Eigen::Vector2d a = P.row(i), d = Eigen::Vector2d(P.row((i + 1) % n)) - a;
    const double t = d.squaredNorm() > 0 ? std::clamp((p - a).dot(d) / d.squaredNorm(), 0.0, 1.0) : 0.0;
    least = std::min(least, (a + t * d - p).norm());
  }
  return least;
}

// Whether `p` lies within `reach` mm of the box of `text` (0.6 size a
// character, a size high above the baseline), however it turns.
bool NearText(const SheetText& text, const Eigen::Vector2d& p, double reach)
{
  const double a = text.angle * 3.14159265358979 / 180;
  const Eigen::Vector2d along(std::cos(a), std::sin(a)), up(std::sin(a), -std::cos(a));
  const Eigen::Vector2d d = p - text.at;
  const double s = d.dot(along), t = d.dot(up);
  const double length = 0.6 * text.size * static_cast<double>(text.text.size());
  return s > -reach && s < length + reach && t > -0.4 * text.size - reach && t < text.size + reach;
}

// Whether anything drawn over the picture lies near `p`: a line, a text
// or a tint of the piece.
bool Covered(const SheetPiece& piece, const Eigen::Vector2d& p)
{
  for (const std::vector<Eigen::MatrixX2d>* lines : {&piece.folds, &piece.marks})
    for (const Eigen::MatrixX2d& line : *lines)
      if (DistanceToPolyline(line, false, p) < 1)
        return true;
  for (const Eigen::MatrixX2d& tint : piece.tints)
    if (InsidePolygon(tint, p) || DistanceToPolyline(tint, true, p) < 1)
      return true;
  for (const SheetText& text : piece.texts)
    if (NearText(text, p, 1))
      return true;
  return false;
}

// The flat strip's point that `placement` took to the page point `p`.
Eigen::Vector2d FlatOf(const Rigid& placement, const Eigen::Vector2d& p)
{
  Eigen::MatrixX2d frame(3, 2), moved;
  frame << 0, 0, 1, 0, 0, 1;
  MoveRigid(frame, placement, moved);
  Eigen::Matrix2d A;
  A.col(0) = (moved.row(1) - moved.row(0)).transpose();
  A.col(1) = (moved.row(2) - moved.row(0)).transpose();
  return A.inverse() * (p - moved.row(0).transpose());
}

struct Template {
  Design design;
  Strip strip;
  Sheets sheets;
  TemplatePicture picture;
};

class PagePicture : public Program {
protected:
  // The template of `args` (the five arguments and options) with the
  // blocks picture, into `t`.
  void Make(std::vector<std::string> args, Template& t)
  {
    WriteFile(Path("blocks.png"), BlocksPng());
    args.insert(args.begin(), "pelvanor");
    args.push_back("-image=" + Path("blocks.png"));
    std::vector<const char*> argv;
    for (const std::string& a : args)
      argv.push_back(a.c_str());
    const CommandLineRun run = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_FALSE(run.refused);
    t.design = run.design;
    t.strip = MakeStrip(t.design);
    MakeDesignSheets(t.design, t.strip, t.sheets);
    ASSERT_FALSE(t.sheets.pages.empty());
    const PictureProblem problem = LoadTemplatePicture(t.design, t.strip, &t.sheets, t.picture);
    ASSERT_FALSE(problem) << PictureProblemLine(problem);
  }

  // Renders `file` page by page at `dots` pixels per mm, with Ghostscript's
  // options `more`.
  std::vector<Render> Rendered(const std::string& file, size_t pages, double dots,
                               const std::string& more = "")
  {
    const std::string command = std::string(GHOSTSCRIPT) + " -q -dBATCH -dNOPAUSE -dSAFER " + more +
                                " -sDEVICE=ppmraw -r" + std::to_string(dots * 25.4) + " -sOutputFile='" +
                                Path("page-%d.ppm") + "' '" + Path(file) + "' 2>/dev/null </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<Render> renders;
    for (size_t p = 1; p <= pages; ++p)
      renders.push_back(ReadPpm(Path("page-" + std::to_string(p) + ".ppm"), dots));
    return renders;
  }

  // Every point of a 1.5 mm grid over each piece's outline without flaps,
  // on the rendered pages: where nothing is drawn over it and it lies well
  // inside a block of the picture, its colour is the block's at its place
  // on the cone; wherever it lies in the outline, even just inside the cut
  // line, and up to 0.7 mm past it, it is never white paper.
  void ExpectThePicture(const Template& t, const std::vector<Render>& renders, const std::string& what)
  {
    const PictureImage& image = t.picture.picture;
    int compared = 0, edge_points = 0, bleed_points = 0;
    for (size_t p = 0; p < t.sheets.pages.size(); ++p)
      for (const SheetPiece& piece : t.sheets.pages[p].pieces) {
        const Eigen::Vector2i faces = RungFaces(t.picture.spans[static_cast<size_t>(piece.number - 1)]);
        ASSERT_FALSE(piece.print.empty()) << what << " piece " << piece.number << piece.tile;
        for (const Eigen::MatrixX2d& region : piece.print) {
          const Eigen::Vector2d low = region.colwise().minCoeff(), high = region.colwise().maxCoeff();
          int compared_here = 0;
          for (double y = low.y() + 0.25; y < high.y(); y += 1.5)
            for (double x = low.x() + 0.25; x < high.x(); x += 1.5) {
              const Eigen::Vector2d at(x, y);
              if (Covered(piece, at))
                continue;
              const bool in = InsidePolygon(region, at);
              const double inside = DistanceToPolyline(region, true, at);
              if (!in && (inside < 0.3 || inside > 0.7))
                continue;
              const std::array<double, 3> got = renders[p].At(x, y);
              const std::string where = what + " page " + std::to_string(p + 1) + " piece " +
                                        std::to_string(piece.number) + piece.tile + " at " +
                                        std::to_string(x) + ", " + std::to_string(y);
              EXPECT_LT(std::min({got[0], got[1], got[2]}), 235) << "paper shows: " << where;
              if (!in) {
                ++bleed_points; // the picture runs on past the cut line
                continue;
              }
              if (inside < 1) {
                edge_points += inside < 0.6;
                continue;
              }
              // The texel at the point, and how many texels a mm of the page
              // crosses there (more towards a pointed end), each way.
              const auto texel = [&](const Eigen::Vector2d& q) {
                const Eigen::Vector2d uv = FlatPictureAt(t.picture.flat, FlatOf(piece.placement, q), faces);
                return Eigen::Vector2d(uv.x() * image.width, (1 - uv.y()) * image.height);
              };
              const Eigen::Vector2d here = texel(at);
              const auto across = [&](const Eigen::Vector2d& step) -> Eigen::Vector2d {
                Eigen::Vector2d d = (texel(at + step) - here) / step.norm();
                d.x() -= image.width * std::round(d.x() * step.norm() / image.width); // across the edge
                return d.cwiseAbs();
              };
              const Eigen::Vector2d per_mm =
                  across(Eigen::Vector2d(0.05, 0)) + across(Eigen::Vector2d(0, 0.05));
              const double tx = here.x(), ty = here.y();
              // Blocks of the picture as loaded, which may be shrunk. JPEG
              // spreads an edge's colour over the 16 dots of its chroma, and
              // the rendering blurs another half mm.
              const double bw = static_cast<double>(image.width) / kColumns,
                           bh = static_cast<double>(image.height) / kRows;
              const double bx = tx - bw * std::floor(tx / bw), by = ty - bh * std::floor(ty / bh);
              const double margin_mm = 16 / t.picture.dots_per_mm + 0.5;
              const double mx = margin_mm * per_mm.x(), my = margin_mm * per_mm.y();
              if (bx < mx || bx > bw - mx || by < my || by > bh - my || ty < 0 || ty >= image.height)
                continue;
              const std::array<int, 3> want =
                  BlockColour(static_cast<int>(tx / bw), static_cast<int>(ty / bh));
              for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got[k], want[k], 12) << where << " channel " << k;
              ++compared_here;
            }
          if (std::abs(PolygonArea(region)) > 2000) {
            EXPECT_GT(compared_here, 20) << what << " piece " << piece.number << piece.tile;
          }
          compared += compared_here;
        }
      }
    EXPECT_GT(compared, 300) << what;
    EXPECT_GT(edge_points, 50) << what;
    EXPECT_GT(bleed_points, 50) << what;
  }

  void ExpectPrintedPicture(const std::vector<std::string>& args)
  {
    Template t;
    Make(args, t);
    std::string pdf, ps, error;
    ASSERT_TRUE(WritePdfSheets(t.sheets, pdf, error, &t.picture)) << error;
    ASSERT_TRUE(WritePostScriptSheets(t.sheets, ps, error, &t.picture)) << error;
    WriteFile(Path("c.pdf"), pdf);
    WriteFile(Path("c.ps"), ps);
    ExpectThePicture(t, Rendered("c.pdf", t.sheets.pages.size(), 4), "PDF");
    ExpectThePicture(t, Rendered("c.ps", t.sheets.pages.size(), 4), "PostScript");
  }
};

TEST_F(PagePicture, EveryPieceOfPdfAndPostScriptPrintsThePictureAtItsPlaceOnTheCone)
{
  ExpectPrintedPicture({"30", "20", "10", "30", "c.pdf"});
}

TEST_F(PagePicture, TiledPiecesWithGlueFlapsPrintItOnEveryTile)
{
  ExpectPrintedPicture(
      {"40", "30", "12", "20", "c.pdf", "-paper=100x120", "-margin=3", "-glue=5", "-image-fit=tile"});
}

TEST_F(PagePicture, APointedEndPrintsItToo)
{
  ExpectPrintedPicture({"30", "0", "10", "40", "c.pdf", "-equidistant"});
}

TEST_F(PagePicture, ARightAngleSeamPrintsItToo)
{
  ExpectPrintedPicture({"30", "20", "10", "90", "c.pdf"});
}

TEST_F(PagePicture, TheOnePageCutoutPrintsItOnTheWholeStrip)
{
  WriteFile(Path("blocks.png"), BlocksPng());
  const Outcome run = Start({"10", "8", "4", "45", "c.ps", "-image=blocks.png", "-noviewer"});
  ASSERT_TRUE(run.lines.empty()) << run.lines[0];
  // The cutout as one piece on a page: the whole strip, which the cutout
  // puts 5 points from the page's lower left corner, about a point to the
  // mm (0.05 % off across, a tenth of a mm over its width).
  Template t;
  Make({"10", "8", "4", "45", "c.ps"}, t);
  ASSERT_FALSE(LoadTemplatePicture(t.design, t.strip, nullptr, t.picture));
  t.picture.spans = {Eigen::Vector2i(0, static_cast<int>(t.strip.F.rows() / 2))};
  Eigen::Vector2d origin, scale;
  CutoutFrame(t.strip.Vuv, origin, scale);
  const double mm = 25.4 / 72;
  SheetPiece strip;
  strip.number = 1;
  strip.placement.shift = Eigen::Vector2d(origin.x() * mm, (842 - origin.y()) * mm);
  StripRims rims;
  ReadStripRims(t.strip.Vuv, t.strip.outline, rims);
  Eigen::MatrixX2d polygon;
  StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, polygon);
  strip.print.emplace_back();
  MoveRigid(polygon, strip.placement, strip.print.back());
  t.sheets.pages.assign(1, SheetPage());
  t.sheets.pages[0].pieces = {strip};
  ExpectThePicture(t, Rendered("c.ps", 1, 4, "-sPAPERSIZE=a4 -dFIXEDMEDIA"), "cutout");
}

// SVG, read back with expat: the elements by their path from the root.
struct SvgElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<SvgElement>> children;
  SvgElement* parent = nullptr;
};

struct SvgParse {
  SvgElement root;
  SvgElement* at = &root;
};

void XMLCALL Open(void* data, const XML_Char* name, const XML_Char** attributes)
{
  SvgParse& parse = *static_cast<SvgParse*>(data);
  auto element = std::make_unique<SvgElement>();
  element->name = name;
  for (int i = 0; attributes[i]; i += 2)
    element->attributes[attributes[i]] = attributes[i + 1];
  element->parent = parse.at;
  parse.at->children.push_back(std::move(element));
  parse.at = parse.at->children.back().get();
}

void XMLCALL Close(void* data, const XML_Char*)
{
  SvgParse& parse = *static_cast<SvgParse*>(data);
  parse.at = parse.at->parent;
}

std::vector<std::uint8_t> FromBase64(const std::string& text)
{
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  unsigned word = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=')
      break;
    const size_t value = digits.find(c);
    EXPECT_NE(value, std::string::npos) << c;
    word = word << 6 | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(word >> bits & 0xFF));
    }
  }
  return bytes;
}

TEST_F(PagePicture, SvgHasOneClippedJpegPerPieceInAPrintLayerUnderTheCutLayer)
{
  Template t;
  Make({"120", "90", "30", "20", "c.svg", "-paper=a5", "-glue=8"}, t);
  ASSERT_TRUE(t.sheets.tiled);
  std::string svg;
  WriteSvgSheets(t.sheets, svg, &t.picture);
  SvgParse parse;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &parse);
  XML_SetElementHandler(parser, Open, Close);
  ASSERT_EQ(XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1), XML_STATUS_OK)
      << XML_ErrorString(XML_GetErrorCode(parser)) << " at line " << XML_GetCurrentLineNumber(parser);
  XML_ParserFree(parser);
  ASSERT_EQ(parse.root.children.size(), 1u);
  const SvgElement& root = *parse.root.children[0];
  EXPECT_EQ(root.attributes.at("xmlns:xlink"), "http://www.w3.org/1999/xlink");
  ASSERT_EQ(root.children.size(), t.sheets.pages.size());
  for (size_t p = 0; p < t.sheets.pages.size(); ++p) {
    const std::string n = std::to_string(p + 1);
    const SvgElement& page = *root.children[p];
    ASSERT_GE(page.children.size(), 2u);
    // The print layer first, so that the cut layer and all else lie on it.
    EXPECT_EQ(page.children[0]->attributes.at("id"), "print-" + n);
    EXPECT_EQ(page.children[0]->attributes.at("inkscape:groupmode"), "layer");
    EXPECT_EQ(page.children[2]->attributes.at("id"), "cut-" + n);
    std::map<std::string, int> clips;
    std::vector<std::string> pieces;
    for (const auto& child : page.children[0]->children) {
      if (child->name == "clipPath") {
        clips[child->attributes.at("id")] = static_cast<int>(child->children.size());
        continue;
      }
      ASSERT_EQ(child->name, "image");
      pieces.push_back(child->attributes.at("data-piece"));
      const std::string clip = child->attributes.at("clip-path");
      ASSERT_EQ(clip.rfind("url(#", 0), 0u) << clip;
      EXPECT_GT(clips[clip.substr(5, clip.size() - 6)], 0) << clip;
      const std::string href = child->attributes.at("xlink:href"), head = "data:image/jpeg;base64,";
      ASSERT_EQ(href.rfind(head, 0), 0u);
      const std::vector<std::uint8_t> jpeg = FromBase64(href.substr(head.size()));
      ASSERT_GT(jpeg.size(), 4u);
      EXPECT_EQ(jpeg[0], 0xFF);
      EXPECT_EQ(jpeg[1], 0xD8);
      EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
      EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
      EXPECT_GT(std::stod(child->attributes.at("width")), 0);
    }
    std::vector<std::string> want;
    for (const SheetPiece& piece : t.sheets.pages[p].pieces)
      for (size_t r = 0; r < piece.print.size(); ++r)
        want.push_back(std::to_string(piece.number));
    EXPECT_EQ(pieces, want) << "page " << n;
  }
}

TEST(PagePictureLine, ThePageCommandLineNamesThePictureAndAFitThatIsNotTheDefault)
{
  Design design;
  design.path = "/some/where/c.pdf";
  const std::string plain = PageCommandLine(design, 300);
  design.image = "/pictures/sun flower.jpg";
  EXPECT_EQ(PageCommandLine(design, 300), plain + " '-image=sun flower.jpg'");
  design.image_fit = PictureFit::kTile;
  EXPECT_EQ(PageCommandLine(design, 300), plain + " '-image=sun flower.jpg' -image-fit=tile");
  // The command line a user reruns names the picture where it lies.
  const std::string whole = CommandLineFor(design),
                    tail = " '-image=/pictures/sun flower.jpg' -image-fit=tile";
  ASSERT_GT(whole.size(), tail.size());
  EXPECT_EQ(whole.substr(whole.size() - tail.size()), tail);
  design.image.clear();
  EXPECT_EQ(PageCommandLine(design, 300), plain); // a fit without a picture is nothing to reprint
}

class PictureProgram : public Program {};

TEST_F(PictureProgram, ABadPictureGetsOneErrorLineAndTheEarlierFileKeepsItsBytes)
{
  const std::string png = BlocksPng();
  // A PNG header of the given size and no pixels to speak of.
  const auto header = [&](unsigned width, unsigned height) {
    std::string bytes = png.substr(0, 33);
    for (int k = 0; k < 4; ++k) {
      bytes[16 + k] = static_cast<char>(width >> (24 - 8 * k) & 0xFF);
      bytes[20 + k] = static_cast<char>(height >> (24 - 8 * k) & 0xFF);
    }
    return bytes + png.substr(33, 200);
  };
  ::mkdir(Path("folder.png").c_str(), 0755);
  Write("words.png", "these are words, not pixels\n");
  Write("cut.png", png.substr(0, png.size() / 2));
  Write("none.png", header(0, 240));
  Write("huge.png", header(20000, 20000));
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"missing.png", "[ERROR] Cannot use the picture \"missing.png\": there is no such file"},
      {"folder.png", "[ERROR] Cannot use the picture \"folder.png\": it is a folder, not a file"},
      {"words.png", "[ERROR] Cannot use the picture \"words.png\": it is not a PNG or JPEG image"},
      {"cut.png", "[ERROR] Cannot use the picture \"cut.png\": it is cut short"},
      {"none.png", "[ERROR] Cannot use the picture \"none.png\": it has no pixels (0 x 240)"},
      {"huge.png",
       "[ERROR] Cannot use the picture \"huge.png\": it is 20000 x 20000 pixels, more than 100 megapixels"},
  };
  for (const char* file : {"c.pdf", "c.ps", "c.svg"})
    for (const auto& c : cases) {
      const std::string old = std::string("the earlier template of ") + file + "\n";
      Write(file, old);
      const Outcome run =
          Start({"60", "40", "15", "30", file, "-pieces", std::string("-image=") + c.file, "-noviewer"});
      ASSERT_EQ(run.lines.size(), 1u) << file << " " << c.file << ": " << run.lines.back();
      EXPECT_EQ(run.lines[0], c.line) << file;
      EXPECT_EQ(Read(file), old) << file << " " << c.file;
    }
  // The one-page cutout reads it before it writes too.
  Write("one.ps", "the earlier cutout\n");
  const Outcome run = Start({"10", "8", "4", "45", "one.ps", "-image=cut.png", "-noviewer"});
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], cases[3].line);
  EXPECT_EQ(Read("one.ps"), "the earlier cutout\n");
}

TEST_F(PictureProgram, ADxfSaysItHoldsCutLinesOnlyAndABadFitIsRefused)
{
  WriteFile(Path("blocks.png"), BlocksPng());
  Outcome run = Start({"60", "40", "15", "30", "c.dxf", "-image=blocks.png", "-noviewer"});
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0].rfind("Wrote c.dxf: ", 0), 0u) << run.lines[0];
  EXPECT_EQ(run.lines[2], "[INFO] A DXF holds cut lines only: the picture is not in c.dxf");
  EXPECT_EQ(Read("c.dxf").find("\nIMAGE\n"), std::string::npos);

  run = Start({"60", "40", "15", "30", "c.pdf", "-image=blocks.png", "-image-fit=round", "-noviewer"});
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0],
            "[ERROR] -image-fit=round: the picture's fit must be stretch or tile, such as -image-fit=tile");
  EXPECT_FALSE(Exists("c.pdf"));

  // A fit alone changes nothing: no picture, the same file as without it.
  run = Start({"60", "40", "15", "30", "c.pdf", "-image-fit=tile", "-noviewer"});
  ASSERT_EQ(run.lines.size(), 2u);
  const std::string with_fit = Read("c.pdf");
  run = Start({"60", "40", "15", "30", "c.pdf", "-noviewer"});
  EXPECT_EQ(with_fit.size(), Read("c.pdf").size());
  EXPECT_EQ(with_fit.find("DCTDecode"), std::string::npos);
}

} // namespace
