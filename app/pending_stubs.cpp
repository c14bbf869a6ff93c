// Stand-ins until the layout and the writers land; nothing calls them on a
// path a user can reach before then.
#include <cassert>

#include "Sheets.h"

std::string SheetOptionsProblem(const SheetOptions&)
{
  return "";
}
void MakeSheets(const Eigen::MatrixXd&, const Eigen::MatrixXd&, const std::vector<int>&, double, double,
                const SheetOptions&, Sheets& sheets)
{
  // Assigning a fresh value replaces everything the caller's object held, so pages and spans of an
  // earlier layout do not linger in a reused `sheets`.
  sheets = Sheets();
}
int PageAreaBound(const Eigen::MatrixXd&, const std::vector<int>&, const SheetOptions&)
{
  return 0;
}
void MeasureStrip(const Eigen::MatrixXd&, const Eigen::MatrixXd&, const std::vector<int>&, double, double,
                  int, StripFacts& facts)
{
  facts = StripFacts();
}
bool WritePdfSheets(const Sheets&, std::string&, std::string& error)
{
  // The reason goes out through `error` and the false result; the unnamed content string stays as
  // the caller passed it.
  error = "PDF is not written yet";
  return false;
}
bool WritePostScriptSheets(const Sheets&, std::string&, std::string& error)
{
  error = "PostScript pages are not written yet";
  return false;
}
void WriteSvgSheets(const Sheets&, std::string& content)
{
  // This writer has no result or error to report through, so clearing keeps a reused string from
  // passing on earlier text.
  content.clear();
}
bool WriteDxfSheets(const Sheets&, std::string&, std::string& error)
{
  error = "DXF is not written yet";
  return false;
}
