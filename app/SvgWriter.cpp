#include "SvgWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "SheetStyle.h"

namespace {

// A length in mm with a thousandth's precision, in the C locale's form
// whatever the user's locale, without trailing zeros.
std::string Number(double value)
{
  assert(std::isfinite(value));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  assert(result.ec == std::errc());
  std::string text(buffer, result.ptr);
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.')
    text.pop_back();
  return text == "-0" ? "0" : text;
}

std::string Hex(sheet_style::Colour colour)
{
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return buffer;
}

// `text` as XML character data or an attribute's value: one line of
// well-formed UTF-8 with nothing that XML forbids, and its markup escaped.
std::string Escaped(const std::string& text)
{
  std::string escaped;
  for (const char c : SheetLine(text)) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    case '\'':
      escaped += "&apos;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

// ` name="value"`, the value escaped: no attribute can break the XML,
// whatever it is made from.
std::string Attribute(const std::string& name, const std::string& value)
{
  return " " + name + "=\"" + Escaped(value) + "\"";
}

// The path data through the rows of `points`, closed back to the first when
// `closed`.
std::string PathData(const Eigen::MatrixX2d& points, bool closed)
{
  std::string d;
  for (Eigen::Index i = 0; i < points.rows(); ++i)
    d += (i == 0 ? "M " : i == 1 ? " L " : " ") + Number(points(i, 0)) + " " + Number(points(i, 1));
  if (closed)
    d += " Z";
  return d;
}

void AddPath(const Eigen::MatrixX2d& points, bool closed, const std::string& attributes, std::string& out)
{
  out += "      <path" + Attribute("d", PathData(points, closed)) + attributes + "/>\n";
}

void AddText(const SheetText& text, const std::string& attributes, std::string& out)
{
  const std::string x = Number(text.at.x()), y = Number(text.at.y());
  out += "        <text" + Attribute("x", x) + Attribute("y", y) + Attribute("font-size", Number(text.size));
  if (text.angle != 0)
    out += Attribute("transform", "rotate(" + Number(text.angle) + " " + x + " " + y + ")");
  out += attributes + ">" + Escaped(text.text) + "</text>\n";
}

// What tells software which piece a path or text belongs to.
std::string PieceAttribute(const SheetPiece& piece)
{
  return Attribute("data-piece", std::to_string(piece.number));
}

// The group of one layer of page `n`, opened with `style`; the caller
// closes it.
std::string LayerStart(const std::string& name, size_t n, const std::string& style)
{
  const std::string id = std::to_string(n);
  return "    <g" + Attribute("id", name + "-" + id) + Attribute("inkscape:groupmode", "layer") +
         Attribute("inkscape:label", name + " page " + id) + style + ">\n";
}

std::string Stroke(sheet_style::Colour colour)
{
  return Attribute("fill", "none") + Attribute("stroke", Hex(colour)) +
         Attribute("stroke-width", Number(sheet_style::line_width)) + Attribute("stroke-linecap", "round") +
         Attribute("stroke-linejoin", "round");
}

std::string Dashes()
{
  using namespace sheet_style;
  return Attribute("stroke-dasharray", Number(fold_dash_on) + " " + Number(fold_dash_off));
}

std::string TextStyle()
{
  return Attribute("fill", Hex(sheet_style::marks_colour)) + Attribute("stroke", "none") +
         Attribute("font-family", "sans-serif");
}

// `bytes` in base64, for a data: URI.
std::string Base64(const std::vector<std::uint8_t>& bytes)
{
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const unsigned word = bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    out += digits[word >> 18 & 63];
    out += digits[word >> 12 & 63];
    out += left > 1 ? digits[word >> 6 & 63] : '=';
    out += left > 2 ? digits[word & 63] : '=';
  }
  return out;
}

// The picture under everything: one image per region of a piece, each
// clipped to its own outline grown by the bleed.
void AddPrintLayer(const TemplatePicture& picture, const SheetPage& page, size_t n, std::string& out)
{
  std::vector<PageImage> images;
  RenderPageImages(picture, page, images);
  out += LayerStart("print", n, "");
  size_t k = 0;
  for (const SheetPiece& piece : page.pieces)
    for (size_t r = 0; r < piece.print.size(); ++r, ++k) {
      const PageImage& image = images[k];
      if (image.jpeg.empty())
        continue;
      const std::string clip = "clip-" + std::to_string(n) + "-" + std::to_string(k + 1);
      out += "      <clipPath" + Attribute("id", clip) + ">\n";
      for (const Eigen::MatrixX2d& outline : image.clip)
        out += "        <path" + Attribute("d", PathData(outline, true)) + "/>\n";
      out += "      </clipPath>\n";
      out += "      <image" + Attribute("x", Number(image.top_left.x())) +
             Attribute("y", Number(image.top_left.y())) +
             Attribute("width", Number(image.width * image.pixel_size)) +
             Attribute("height", Number(image.height * image.pixel_size)) +
             Attribute("preserveAspectRatio", "none") + Attribute("clip-path", "url(#" + clip + ")") +
             PieceAttribute(piece) + " xlink:href=\"data:image/jpeg;base64," + Base64(image.jpeg) + "\"/>\n";
    }
  out += "    </g>\n";
}

// Tints lie under every line: their layer comes first, filled, unstroked.
void AddTintLayer(const SheetPage& page, size_t n, std::string& out)
{
  out +=
      LayerStart("tint", n, Attribute("fill", Hex(sheet_style::tint_colour)) + Attribute("stroke", "none"));
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& tint : piece.tints)
      AddPath(tint, true, PieceAttribute(piece), out);
  out += "    </g>\n";
}

// The layer a cutter cuts: one closed path per piece, named for it.
void AddCutLayer(const SheetPage& page, size_t n, std::string& out)
{
  out += LayerStart("cut", n, Stroke(sheet_style::cut_colour));
  for (const SheetPiece& piece : page.pieces) {
    const std::string id =
        "piece-" + std::to_string(piece.number) + (piece.tile.empty() ? "" : "-" + piece.tile);
    AddPath(piece.cut, true, Attribute("id", id) + PieceAttribute(piece), out);
  }
  out += "    </g>\n";
}

// Folds apart, so that a cutting machine can score them.
void AddFoldLayer(const SheetPage& page, size_t n, std::string& out)
{
  out += LayerStart("fold", n, Stroke(sheet_style::fold_colour) + Dashes());
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& line : piece.folds)
      AddPath(line, false, PieceAttribute(piece), out);
  out += "    </g>\n";
}

void AddMarksLayer(const SheetPage& page, size_t n, std::string& out)
{
  out += LayerStart("marks", n, Stroke(sheet_style::marks_colour));
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& line : piece.marks)
      AddPath(line, false, PieceAttribute(piece), out);
  out += "      <g" + TextStyle() + ">\n";
  for (const SheetPiece& piece : page.pieces)
    for (const SheetText& text : piece.texts)
      AddText(text, PieceAttribute(piece), out);
  out += "      </g>\n    </g>\n";
}

// A note's lines and tints, each in the style of what it stands for.
void AddNote(const SheetNote& note, std::string& out)
{
  using namespace sheet_style;
  for (const Eigen::MatrixX2d& tint : note.tints)
    AddPath(tint, true, Attribute("fill", Hex(tint_colour)) + Attribute("stroke", "none"), out);
  for (const Eigen::MatrixX2d& line : note.solid)
    AddPath(line, false, Attribute("stroke", Hex(cut_colour)), out);
  for (const Eigen::MatrixX2d& line : note.folds)
    AddPath(line, false, Attribute("stroke", Hex(fold_colour)) + Dashes(), out);
  for (const Eigen::MatrixX2d& line : note.marks)
    AddPath(line, false, "", out);
}

// What belongs to the page and to no piece: its frame, check lines and
// texts, the legend and the overview. No cutter cuts this layer, and none
// of it names a piece.
void AddNotesLayer(const Sheets& sheets, const SheetPage& page, size_t n, std::string& out)
{
  out += LayerStart("notes", n, Stroke(sheet_style::marks_colour));
  out += "      <rect" + Attribute("x", "0") + Attribute("y", "0") +
         Attribute("width", Number(sheets.page_width)) + Attribute("height", Number(sheets.page_height)) +
         "/>\n";
  for (const Eigen::MatrixX2d& line : page.marks)
    AddPath(line, false, "", out);
  AddNote(page.legend, out);
  AddNote(page.overview, out);
  out += "      <g" + TextStyle() + ">\n";
  for (const std::vector<SheetText>* texts : {&page.texts, &page.legend.texts, &page.overview.texts})
    for (const SheetText& text : *texts)
      AddText(text, "", out);
  out += "      </g>\n    </g>\n";
}

} // namespace

bool WriteSvgSheets(const Sheets& sheets, const ContentSink& put, const TemplatePicture* picture)
{
  assert(SheetsAreDrawable(sheets));
  const size_t pages = sheets.pages.size();
  const double width = PageLeft(sheets, pages - 1) + sheets.page_width;
  const std::string w = Number(width), h = Number(sheets.page_height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg" +
                    Attribute("xmlns", "http://www.w3.org/2000/svg") +
                    Attribute("xmlns:inkscape", "http://www.inkscape.org/namespaces/inkscape") +
                    (picture ? Attribute("xmlns:xlink", "http://www.w3.org/1999/xlink") : "") +
                    Attribute("version", "1.1") + Attribute("width", w + "mm") +
                    Attribute("height", h + "mm") + Attribute("viewBox", "0 0 " + w + " " + h) + ">\n";
  // One page at a time: the file is never held whole.
  for (size_t i = 0; i < pages; ++i) {
    const size_t n = i + 1;
    const SheetPage& page = sheets.pages[i];
    out += "  <g" + Attribute("id", "page-" + std::to_string(n)) +
           Attribute("transform", "translate(" + Number(PageLeft(sheets, i)) + ",0)") + ">\n";
    if (picture)
      AddPrintLayer(*picture, page, n, out);
    AddTintLayer(page, n, out);
    AddCutLayer(page, n, out);
    AddFoldLayer(page, n, out);
    AddMarksLayer(page, n, out);
    AddNotesLayer(sheets, page, n, out);
    out += "  </g>\n";
    if (!put(out.data(), out.size()))
      return false;
    out.clear();
  }
  out += "</svg>\n";
  return put(out.data(), out.size());
}

void WriteSvgSheets(const Sheets& sheets, std::string& content, const TemplatePicture* picture)
{
  content.clear();
  WriteSvgSheets(sheets, StringSink(content), picture);
}

bool WriteSvgSheets(const Sheets& sheets, const ContentSink& put)
{
  return WriteSvgSheets(sheets, put, nullptr);
}

void WriteSvgSheets(const Sheets& sheets, std::string& content)
{
  WriteSvgSheets(sheets, content, nullptr);
}
