#include "DxfWriter.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dxflib/dl_dxf.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

#include "Pi.h"
#include "SheetStyle.h"
#include "SizeLimit.h"
#include "TextLabels.h"

namespace {

const char* const text_style = "STANDARD";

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

void WriteText(DL_Dxf& dxf, DL_WriterA& dw, const Placement& place, const SheetText& text)
{
  const double x = place.X(text.at.x()), y = place.Y(text.at.y());
  // DXF sizes text by its capitals and turns it counterclockwise, in radians here.
  dxf.writeText(dw,
                DL_TextData(x, y, 0, x, y, 0, text.size * sheet_style::cap_height, 1, 0, 0, 0,
                            DxfText(SheetLine(text.text)), text_style, -text.angle * kPi / 180),
                OnLayer("MARKS"));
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
  Eigen::MatrixX2d frame(4, 2);
  frame << 0, 0, sheets.page_width, 0, sheets.page_width, sheets.page_height, 0, sheets.page_height;
  WritePolyline(dxf, dw, place, frame, true, "MARKS");
}

// Writes the whole drawing of `sheets` through dxflib to the file `path`.
// Returns false when dxflib could not open it.
bool WriteDrawing(const Sheets& sheets, const std::string& path)
{
  DL_Dxf dxf;
  const std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1009));
  if (!dw)
    return false;
  dxf.writeHeader(*dw);
  // Millimetres, for programs that read these; R12 itself has no units.
  dw->dxfString(9, "$INSUNITS");
  dw->dxfInt(70, 4);
  dw->dxfString(9, "$MEASUREMENT");
  dw->dxfInt(70, 1);
  dw->sectionEnd();
  WriteTables(dxf, *dw);
  dw->sectionBlocks();
  dw->sectionEnd();
  dw->sectionEntities();
  for (size_t i = 0; i < sheets.pages.size(); ++i)
    WritePage(dxf, *dw, sheets, i);
  dw->sectionEnd();
  dw->dxfEOF();
  dw->close();
  return true;
}

// The whole of what the file `fd` holds; false with errno set when it
// cannot be read.
bool ReadWhole(int fd, std::string& content)
{
  content.clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (got == 0)
      return true;
    content.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

// Draws `sheets` into `content` through dxflib; false with the reason in
// `error` when it could not.
bool DrawInMemory(const Sheets& sheets, std::string& content, std::string& error)
{
  // dxflib writes only to a file it opens by name. A file in memory, named
  // through /proc, has no name in any folder, so no way the run ends (a
  // signal, even SIGKILL) can leave it behind, and a full $TMPDIR cannot
  // stop it.
  const int fd = ::memfd_create("pelvanor-dxf", MFD_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot make the drawing's file in memory: ") + std::strerror(errno);
    return false;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  const bool opened = WriteDrawing(sheets, name);
  const bool read = ReadWhole(fd, content);
  const int saved = errno;
  ::close(fd);
  if (!opened) {
    error = "the DXF library cannot open its drawing in memory (" + name + ")";
    return false;
  }
  if (!read) {
    error = std::string("cannot read the drawing back: ") + std::strerror(saved);
    return false;
  }
  // A write that fails leaves the drawing cut short, which dxflib does not
  // report.
  const std::string end = "\n  0\nEOF\n";
  if (content.size() < end.size() || content.compare(content.size() - end.size(), end.size(), end)) {
    error = "the DXF library could not write the whole drawing";
    return false;
  }
  return true;
}

} // namespace

bool WriteDxfSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  assert(SheetsAreDrawable(sheets));
  std::string drawing;
  // The drawing's file counts against the file size limit as any file does,
  // and dxflib says nothing of why a write failed.
  bool reached = false;
  const bool ok = WriteWithinSizeLimit([&] { return DrawInMemory(sheets, drawing, error); }, reached);
  if (!ok && reached)
    error = std::strerror(EFBIG);
  content = ok ? std::move(drawing) : std::string();
  return ok;
}
