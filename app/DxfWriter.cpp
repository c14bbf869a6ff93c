#include "DxfWriter.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dxflib/dl_dxf.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "Pi.h"
#include "SheetStyle.h"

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

void WriteText(DL_Dxf& dxf, DL_WriterA& dw, const Placement& place, const SheetText& text)
{
  const double x = place.X(text.at.x()), y = place.Y(text.at.y());
  // DXF sizes text by its capitals and turns it counterclockwise, in radians here.
  dxf.writeText(dw,
                DL_TextData(x, y, 0, x, y, 0, text.size * sheet_style::cap_height, 1, 0, 0, 0,
                            SheetLine(text.text), text_style, -text.angle * kPi / 180),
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

// A new empty file only this process may read, in the temporary folder;
// its path, or "" with the reason in `error`.
std::string PrivateFile(std::string& error)
{
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/pelvanor-dxf-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = std::string("cannot make a temporary file: ") + std::strerror(errno);
    return "";
  }
  ::close(fd);
  return path;
}

} // namespace

bool WriteDxfSheets(const Sheets& sheets, std::string& content, std::string& error)
{
  assert(SheetsAreDrawable(sheets));
  content.clear();
  // dxflib writes only to a file named by its path.
  const std::string path = PrivateFile(error);
  if (path.empty())
    return false;
  const bool written = WriteDrawing(sheets, path);
  std::ostringstream out;
  {
    std::ifstream in(path, std::ios::binary);
    out << in.rdbuf();
  }
  ::unlink(path.c_str());
  std::string drawing = out.str();
  // A full disk leaves the file cut short, which dxflib does not report.
  const std::string end = "\n  0\nEOF\n";
  if (!written || drawing.size() < end.size() ||
      drawing.compare(drawing.size() - end.size(), end.size(), end)) {
    error = "the DXF library could not write its temporary file";
    return false;
  }
  content = std::move(drawing);
  return true;
}
