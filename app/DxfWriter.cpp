#include "DxfWriter.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>
#include <memory>

#include "Pi.h"
#include "SheetStyle.h"
#include "TextLabels.h"

namespace {

const char* const text_style = "STANDARD";

// The longest text value written, in bytes as the file holds it: R12
// readers take lines of 255 characters at most.
constexpr size_t kLongestText = 255;

// Colour numbers of the AutoCAD palette nearest to the style's colours: R12
// knows no others.
constexpr int cut_colour = 7; // black on paper, white on a dark screen
constexpr int fold_colour = 8;
constexpr int marks_colour = 5;

// Where a point of page `index` lies in the drawing: pages side by side, y up.
struct Placement {
  double left, page_height;
  double X(double x) const { return left + x; }
  double Y(double y) const { return page_height - y; }
};

DL_Attributes OnLayer(const char* layer)
{
  return DL_Attributes(layer, 256, -1, "BYLAYER", 1.0); // 256: the layer's colour
}

void WriteTables(DL_Dxf& dxf, DL_WriterA& dw)
{
  dw.sectionTables();
  dxf.writeVPort(dw);
  dw.tableLinetypes(2);
  dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0));
  double dashes[] = {sheet_style::fold_dash_on, -sheet_style::fold_dash_off};
  dxf.writeLinetype(dw, DL_LinetypeData("DASHED", "Dashed __ __ __", 0, 2,
                                        sheet_style::fold_dash_on + sheet_style::fold_dash_off, dashes));
  dw.tableEnd();
  dw.tableLayers(4);
  dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", cut_colour, -1, "CONTINUOUS", 1.0));
  dxf.writeLayer(dw, DL_LayerData("CUT", 0), DL_Attributes("", cut_colour, -1, "CONTINUOUS", 1.0));
  dxf.writeLayer(dw, DL_LayerData("FOLD", 0), DL_Attributes("", fold_colour, -1, "DASHED", 1.0));
  dxf.writeLayer(dw, DL_LayerData("MARKS", 0), DL_Attributes("", marks_colour, -1, "CONTINUOUS", 1.0));
  dw.tableEnd();
  dw.tableStyle(1);
  dxf.writeStyle(dw, DL_StyleData(text_style, 0, 0, 1, 0, 0, 2.5, "txt", ""));
  dw.tableEnd();
  dxf.writeView(dw);
  dxf.writeUcs(dw);
  dw.tableAppid(1);
  dxf.writeAppid(dw, "ACAD");
  dw.tableEnd();
  dw.sectionEnd();
}

void WritePolyline(DL_Dxf& dxf, DL_WriterA& dw, const Placement& place, const Eigen::MatrixX2d& points,
                   bool closed, const char* layer)
{
  dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(points.rows()), 0, 0, closed ? 1 : 0),
                    OnLayer(layer));
  for (Eigen::Index i = 0; i < points.rows(); ++i)
    dxf.writeVertex(dw, DL_VertexData(place.X(points(i, 0)), place.Y(points(i, 1))));
  dxf.writePolylineEnd(dw);
}

// Adds `code_unit` as \U+XXXX, which R12 readers take for one UTF-16 unit.
void AddUnicode(char32_t code_unit, std::string& out)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\U+%04X", static_cast<unsigned>(code_unit));
  out += buffer;
}

// `line`, one line of UTF-8 as SheetLine makes it, as DXF R12 readers read
// the text of a TEXT entity, so that it prints as itself whatever the
// reader's code page: ASCII as it is, every other character as \U+XXXX.
// The three characters that begin the readers' codes are written so that
// they print as themselves: a percent sign as %%% (else %%d, %%p, %%c
// print as a degree, plus-minus and diameter sign), a caret as "^ " (else
// ^J is read as a line feed) and a backslash as \U+005C (else \U+ and \M+
// in a name start a character). Characters past U+FFFF, which four hex
// digits cannot hold, become their two UTF-16 halves, each as \U+XXXX:
// AutoCAD and the Qt-based readers, whose text is UTF-16, join them again.
std::string DxfText(const std::string& line)
{
  std::string out;
  for (size_t at = 0; at < line.size();) {
    char32_t c = 0;
    size_t length = 0;
    const bool read = Utf8CharacterAt(line, at, c, length);
    assert(read);
    at += length;
    if (c == '%')
      out += "%%%";
    else if (c == '^')
      out += "^ ";
    else if (c == '\\')
      AddUnicode(c, out);
    else if (c < 0x80)
      out += static_cast<char>(c);
    else if (c <= 0xFFFF)
      AddUnicode(c, out);
    else {
      AddUnicode(0xD800 + ((c - 0x10000) >> 10), out);
      AddUnicode(0xDC00 + ((c - 0x10000) & 0x3FF), out);
    }
  }
  return out;
}

// `line` as DxfText writes it, cut short by characters with "…" where that
// would pass kLongestText: an escaped character takes up to 14 bytes.
std::string DxfLine(const std::string& line)
{
  std::string written = DxfText(line);
  if (written.size() <= kLongestText)
    return written;
  const std::string ellipsis = DxfText("\xE2\x80\xA6");
  std::string kept;
  written.clear();
  for (size_t at = 0; at < line.size();) {
    char32_t c = 0;
    size_t length = 0;
    const bool read = Utf8CharacterAt(line, at, c, length);
    assert(read);
    const std::string next = DxfText(line.substr(at, length));
    if (written.size() + next.size() + ellipsis.size() > kLongestText)
      break;
    written += next;
    at += length;
  }
  return written + ellipsis;
}

void WriteText(DL_Dxf& dxf, DL_WriterA& dw, const Placement& place, const SheetText& text)
{
  const double x = place.X(text.at.x()), y = place.Y(text.at.y());
  // DXF sizes text by its capitals and turns it counterclockwise, in radians here.
  dxf.writeText(dw,
                DL_TextData(x, y, 0, x, y, 0, text.size * sheet_style::cap_height, 1, 0, 0, 0,
                            DxfLine(SheetLine(text.text)), text_style, -text.angle * kPi / 180),
                OnLayer("MARKS"));
}

// The lines and texts of `note`, all on MARKS: what belongs to no piece is
// never cut nor scored.
void WriteNote(DL_Dxf& dxf, DL_WriterA& dw, const Placement& place, const SheetNote& note)
{
  for (const std::vector<Eigen::MatrixX2d>* lines : {&note.solid, &note.folds, &note.marks})
    for (const Eigen::MatrixX2d& line : *lines)
      WritePolyline(dxf, dw, place, line, false, "MARKS");
  for (const SheetText& text : note.texts)
    WriteText(dxf, dw, place, text);
}

void WritePage(DL_Dxf& dxf, DL_WriterA& dw, const Sheets& sheets, size_t index)
{
  const SheetPage& page = sheets.pages[index];
  const Placement place = {PageLeft(sheets, index), sheets.page_height};
  for (const SheetPiece& piece : page.pieces)
    WritePolyline(dxf, dw, place, piece.cut, true, "CUT");
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& line : piece.folds)
      WritePolyline(dxf, dw, place, line, false, "FOLD");
  for (const SheetPiece& piece : page.pieces)
    for (const Eigen::MatrixX2d& line : piece.marks)
      WritePolyline(dxf, dw, place, line, false, "MARKS");
  for (const Eigen::MatrixX2d& line : page.marks)
    WritePolyline(dxf, dw, place, line, false, "MARKS");
  for (const SheetPiece& piece : page.pieces)
    for (const SheetText& text : piece.texts)
      WriteText(dxf, dw, place, text);
  for (const SheetText& text : page.texts)
    WriteText(dxf, dw, place, text);
  WriteNote(dxf, dw, place, page.legend);
  WriteNote(dxf, dw, place, page.overview);
  Eigen::MatrixX2d frame(4, 2);
  frame << 0, 0, sheets.page_width, 0, sheets.page_width, sheets.page_height, 0, sheets.page_height;
  WritePolyline(dxf, dw, place, frame, true, "MARKS");
}

// dxflib's writer with every group put into a sink instead of the file it
// opens: dxflib writes only to a file it opens by name, and everything it
// writes goes through these calls. Each group is formatted as dxflib's own
// writer formats it, so the file is the same byte for byte.
class SinkWriter : public DL_WriterA {
public:
  explicit SinkWriter(const ContentSink& put) : DL_WriterA("/dev/null", DL_Codes::AC1009), put_(put) {}

  void dxfReal(int gc, double value) const override
  {
    char text[512];
    std::snprintf(text, sizeof text, "%.16f", value);
    // Trailing zeros go, one after the point stays; and whatever the C
    // locale says, the point is a point.
    size_t end = 0;
    bool dot = false;
    for (size_t i = 0; text[i]; ++i) {
      if (text[i] == ',')
        text[i] = '.';
      if (text[i] == '.') {
        dot = true;
        end = i + 2;
      } else if (dot && text[i] != '0') {
        end = i + 1;
      }
    }
    if (end > 0 && end < std::strlen(text))
      text[end] = '\0';
    Group(gc, text);
  }
  void dxfInt(int gc, int value) const override { Group(gc, std::to_string(value).c_str()); }
  void dxfHex(int gc, int value) const override
  {
    char text[32];
    std::snprintf(text, sizeof text, "%0X", static_cast<unsigned>(value));
    Group(gc, text);
  }
  void dxfString(int gc, const char* value) const override { Group(gc, value); }
  void dxfString(int gc, const std::string& value) const override { Group(gc, value.c_str()); }

  // Puts what is left; whether all was taken.
  bool Finish() const
  {
    Put();
    return !refused_;
  }

private:
  void Group(int gc, const char* value) const
  {
    if (refused_)
      return;
    buffer_ += gc < 10 ? "  " : gc < 100 ? " " : "";
    buffer_ += std::to_string(gc);
    buffer_ += '\n';
    buffer_ += value;
    buffer_ += '\n';
    if (buffer_.size() >= 1 << 16)
      Put();
  }
  void Put() const
  {
    if (!refused_ && !put_(buffer_.data(), buffer_.size()))
      refused_ = true;
    buffer_.clear();
  }

  const ContentSink& put_;
  mutable std::string buffer_;
  mutable bool refused_ = false;
};

} // namespace

void DrawDxf(const Sheets& sheets, DL_Dxf& dxf, DL_WriterA& dw)
{
  dxf.writeHeader(dw);
  // Millimetres, for programs that read these; R12 itself has no units.
  dw.dxfString(9, "$INSUNITS");
  dw.dxfInt(70, 4);
  dw.dxfString(9, "$MEASUREMENT");
  dw.dxfInt(70, 1);
  dw.sectionEnd();
  WriteTables(dxf, dw);
  dw.sectionBlocks();
  dw.sectionEnd();
  dw.sectionEntities();
  for (size_t i = 0; i < sheets.pages.size(); ++i)
    WritePage(dxf, dw, sheets, i);
  dw.sectionEnd();
  dw.dxfEOF();
}

bool WriteDxfSheets(const Sheets& sheets, const ContentSink& put, std::string& error)
{
  assert(SheetsAreDrawable(sheets));
  DL_Dxf dxf;
  // dxflib takes the version its entities are written in from the writer it
  // makes; that writer opens the null device and is never written to.
  const std::unique_ptr<DL_WriterA> version(dxf.out("/dev/null", DL_Codes::AC1009));
  if (!version) {
    error = "the DXF library cannot open /dev/null";
    return false;
  }
  SinkWriter dw(put);
  DrawDxf(sheets, dxf, dw);
  return dw.Finish();
}

bool WriteDxfSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  return WriteToString([&](const ContentSink& put, std::string& e) { return WriteDxfSheets(sheets, put, e); },
                       content, error);
}
