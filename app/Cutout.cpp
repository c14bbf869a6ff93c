#include "Cutout.h"

#include <sstream>

namespace {

constexpr int page_width = 595; // A4 portrait, in points
constexpr int page_height = 842;
constexpr double margin = 5.0; // points in from the left and bottom edges

// Each axis has its own factor: 595 points for 210 mm across, 842 for 297 mm up.
double ScaleX()
{
  return page_width * 10 / 210.0;
}
double ScaleY()
{
  return page_height * 10 / 297.0;
}

} // namespace

std::string CutoutProblem(const Eigen::MatrixXd& Vuv)
{
  const auto uv = Vuv.leftCols(2);
  if (!uv.allFinite())
    return "Cannot write the cutout: the flat layout holds coordinates that are not finite numbers";
  const double width = uv.col(0).maxCoeff() - uv.col(0).minCoeff();
  const double height = uv.col(1).maxCoeff() - uv.col(1).minCoeff();
  if (width * ScaleX() >= page_width || height * ScaleY() >= page_height) {
    std::ostringstream out;
    out << "Cannot fit " << width << "x" << height << " cutout "
        << " on " << page_width << "x" << page_height << " paper ";
    return out.str();
  }
  return "";
}

void WriteCutoutPage(std::ostream& out, const Eigen::MatrixXd& Vuv, const std::vector<int>& outline)
{
  const double scale_x = ScaleX(), scale_y = ScaleY();
  const double u_min = Vuv.col(0).minCoeff(), v_min = Vuv.col(1).minCoeff();
  // The third line of every group keeps its two numbers in front of
  // closepath: readers of these files expect exactly this shape.
  out << "0 0 moveto\n"
      << page_width << " 0 lineto\n"
      << page_width << " 0 closepath\n"
      << "0 0 moveto\n"
      << 0 << " " << page_height << " lineto\n"
      << 0 << " " << page_height << " closepath\n";
  for (size_t k = 0; k + 1 < outline.size(); k += 2) {
    const double xa = margin + (Vuv(outline[k], 0) - u_min) * scale_x;
    const double ya = margin + (Vuv(outline[k], 1) - v_min) * scale_y;
    const double xb = margin + (Vuv(outline[k + 1], 0) - u_min) * scale_x;
    const double yb = margin + (Vuv(outline[k + 1], 1) - v_min) * scale_y;
    out << xa << " " << ya << " moveto\n"
        << xb << " " << yb << " lineto\n"
        << xb << " " << yb << " closepath\n";
  }
  out << "0 setlinewidth stroke\n"
      << "showpage\n";
}

void CutoutFrame(const Eigen::MatrixXd& Vuv, Eigen::Vector2d& origin, Eigen::Vector2d& scale)
{
  scale = Eigen::Vector2d(ScaleX(), ScaleY());
  origin =
      Eigen::Vector2d(margin - Vuv.col(0).minCoeff() * scale.x(), margin - Vuv.col(1).minCoeff() * scale.y());
}

CutoutOutcome WritePostScriptCutout(const std::string& outputfile, const Eigen::MatrixXd& Vuv,
                                    const std::vector<int>& outline, ConsoleLines& lines,
                                    const std::string& under)
{
  if (Vuv.rows() == 0)
    return CutoutOutcome::kNoStrip; // the builder has already said why there is no strip
  const std::string problem = CutoutProblem(Vuv);
  if (!problem.empty()) {
    lines.push_back("[ERROR] " + problem);
    // Coordinates that are no numbers are no matter of the page's size.
    return Vuv.leftCols(2).allFinite() ? CutoutOutcome::kDoesNotFit : CutoutOutcome::kNotWritten;
  }
  std::ostringstream page;
  page << under;
  WriteCutoutPage(page, Vuv, outline);
  std::string error;
  if (!ReplaceFile(outputfile, page.str(), error)) {
    lines.push_back("[ERROR] Cannot write the cutout to \"" + outputfile + "\": " + error);
    return CutoutOutcome::kNotWritten;
  }
  return CutoutOutcome::kWritten;
}
