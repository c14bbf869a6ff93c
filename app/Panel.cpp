#include "Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <imgui.h>
#include <string>

#include "Commands.h"
#include "MakeSheets.h"
#include "Options.h"
#include "PagePicture.h"
#include "PanelField.h"
#include "ProblemWords.h"
#include "Template.h"
#include "Undo.h"
#include "Window.h"
#include "Winding.h"

namespace {

// The longest label beside a field: the fields narrow before it is cut.
const char* const kLongestLabel = "Bottom circumference";

// Ids of the fields that take typed values.
enum FieldId { kBottom, kTop, kHeightId, kAngle, kSamplesId, kGapId, kGlueId, kMarginId };

// A design value as a field; typed values are not clamped, so that a
// refused one shows its error as a key would.
void DesignValue(Window& window, int id, const char* label, DesignField field, float speed, double low,
                 double high, const char* format)
{
  double value = 0;
  if (ValueField(window.panel.typing, id, label, FieldValue(window.design, field), speed, low, high, format,
                 value))
    Print(SetField(window.design, field, value));
}

const char* FormatName(TemplateFormat format)
{
  switch (format) {
  case TemplateFormat::kOnePage:
    return "one-page PostScript";
  case TemplateFormat::kPostScriptPages:
    return "PostScript pages";
  case TemplateFormat::kPdf:
    return "PDF";
  case TemplateFormat::kSvg:
    return "SVG";
  case TemplateFormat::kDxf:
    return "DXF";
  }
  return "";
}

// Puts the next item on the same line when `width` more fits there.
void SameLineIfFits(float width)
{
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetItemRectMax().x + style.ItemSpacing.x + width;
  if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
    ImGui::SameLine();
}

float ButtonWidth(const char* label)
{
  return ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x;
}

float CheckWidth(const char* label)
{
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label).x;
}

void ErrorText(const std::string& text)
{
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.8f, 0.1f, 0.1f, 1.0f));
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

void DrawHistory(Window& window)
{
  ImGui::BeginDisabled(!CanUndo(window.history) && SameDesign(window.recorded, window.design));
  if (ImGui::Button("Undo (Ctrl+Z)"))
    UndoNow(window);
  ImGui::EndDisabled();
  SameLineIfFits(ButtonWidth("Redo (Ctrl+Y)"));
  ImGui::BeginDisabled(!CanRedo(window.history));
  if (ImGui::Button("Redo (Ctrl+Y)"))
    RedoNow(window);
  ImGui::EndDisabled();
}

void DrawDesign(Window& window)
{
  if (!ImGui::CollapsingHeader("Design", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  DesignValue(window, kBottom, "Bottom circumference", DesignField::kBottomCircumference, 0.05f, 0, 1000,
              "%.3f cm");
  DesignValue(window, kTop, "Top circumference", DesignField::kTopCircumference, 0.05f, 0, 1000, "%.3f cm");
  DesignValue(window, kHeightId, "Height", DesignField::kHeight, 0.02f, 0.01, 1000, "%.3f cm");
  DesignValue(window, kAngle, "Cut angle", DesignField::kCutAngle, 0.1f, 0.1, 89.9, "%.2f deg");
  DesignValue(window, kSamplesId, "Samples per turn", DesignField::kSamples, 0.5f, 10, 100000, "%.0f");
  bool turns_equal = window.design.strip.equidistant;
  if (ImGui::Checkbox("Equidistant turns", &turns_equal))
    Print(SetField(window.design, DesignField::kEquidistant, turns_equal ? 1 : 0));
  DesignValue(window, kGapId, "Gap", DesignField::kGap, 0.05f, 0, 100, "%.2f mm");
  DesignValue(window, kGlueId, "Glue flap", DesignField::kGlue, 0.1f, 0, 100, "%.1f mm");
  if (window.strip && window.strip->problem)
    ErrorText("[ERROR] " + ProblemWords(window.strip->problem, Reader::kPanel));
}

void DrawPageNavigator(Window& window)
{
  PanelState& panel = window.panel;
  // While the next pages are measured, the last count stands.
  const int pages = panel.pages;
  if (pages < 2)
    return;
  ImGui::BeginDisabled(panel.page <= 0);
  if (ImGui::ArrowButton("##previous", ImGuiDir_Left))
    panel.page = std::max(0, panel.page - 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(panel.page >= pages - 1);
  if (ImGui::ArrowButton("##next", ImGuiDir_Right))
    panel.page = std::min(pages - 1, panel.page + 1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::Text("Page %d of %d", panel.page + 1, pages);
}

void DrawView(Window& window)
{
  if (!ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  View& view = window.view;
  int flat = view.showembedding ? 1 : 0;
  if (ImGui::RadioButton("Wound strip", &flat, 0) && view.showembedding)
    Print(ToggleFlatView(view));
  SameLineIfFits(CheckWidth("Flat layout"));
  if (ImGui::RadioButton("Flat layout", &flat, 1) && !view.showembedding)
    Print(ToggleFlatView(view));
  bool points = view.showpoints;
  if (ImGui::Checkbox("Points", &points))
    Print(TogglePoints(view));
  SameLineIfFits(CheckWidth("Show the pages"));
  bool pages = view.showpages;
  if (ImGui::Checkbox("Show the pages", &pages))
    Print(TogglePages(view));
  const char* colourings[] = {"the strip's own", "by piece", "by turn"};
  int colours = static_cast<int>(view.colours);
  if (ImGui::Combo("Colours", &colours, colourings, 3))
    Print(SetColours(view, static_cast<StripColours>(colours)));
  if (ImGui::Button("Fit view (R)"))
    window.viewer.fit_view();
  if (view.showpages && view.showembedding)
    DrawPageNavigator(window);
}

// Whether two sheet options name the same paper and margin.
bool SamePaper(const SheetOptions& a, const SheetOptions& b)
{
  return a.paper_name == b.paper_name && a.paper_width == b.paper_width && a.paper_height == b.paper_height &&
         a.margin == b.margin;
}

// The widest margin the paper takes (mm), for the margin's drag.
double WidestMargin(const SheetOptions& sheet)
{
  SheetOptions wide = sheet;
  wide.margin = 100;
  const SheetProblem problem = SheetOptionsProblem(wide);
  if (problem.fault == SheetFault::kMarginTooWide && problem.limit > 0)
    return std::floor(10 * problem.limit - 1e-9) / 10;
  return 100;
}

void DrawTemplate(Window& window)
{
  if (!ImGui::CollapsingHeader("Template", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  PanelState& panel = window.panel;
  Design& design = window.design;

  char* path = panel.path.data();
  ImGui::InputText("File", path, panel.path.size());
  // A file name, as a paper's, is only whole once the user is done typing.
  if (ImGui::IsItemDeactivatedAfterEdit() && design.path != path)
    Print(SetPath(design, path));
  if (!ImGui::IsItemActive() && panel.path_of != design.path) {
    std::snprintf(path, panel.path.size(), "%s", design.path.c_str());
    panel.path_of = design.path;
  }

  char* paper = panel.paper.data();
  ImGui::InputText("Paper", paper, panel.paper.size());
  if (ImGui::IsItemDeactivatedAfterEdit() && PaperName(panel.paper_of) != paper)
    Print(SetPaper(design, paper, design.sheet.margin, panel.paper_message));
  // A refused paper stays in the field beside its error until the paper
  // changes, by this field or another way (undo).
  if (!ImGui::IsItemActive() && (!panel.paper_put || !SamePaper(panel.paper_of, design.sheet))) {
    std::snprintf(paper, panel.paper.size(), "%s", PaperName(design.sheet).c_str());
    panel.paper_of = design.sheet;
    panel.paper_put = true;
    panel.paper_message.clear();
  }
  double margin = 0;
  if (ValueField(panel.typing, kMarginId, "Margin", design.sheet.margin, 0.1f, 0, WidestMargin(design.sheet),
                 "%.1f mm", margin))
    Print(SetPaper(design, PaperName(design.sheet), margin, panel.paper_message));
  if (!panel.paper_message.empty())
    ErrorText(panel.paper_message);

  if (ImGui::Button("Save (Ctrl+S)"))
    SaveNow(window);
  // The format beside Save, which writes it: the panel keeps its height in
  // a small window.
  const std::string format = std::string("as ") + FormatName(FormatOf(design));
  SameLineIfFits(ImGui::CalcTextSize(format.c_str()).x);
  ImGui::TextDisabled("%s", format.c_str());
  if (!panel.save_message.empty()) {
    if (panel.save_message.rfind("[ERROR] ", 0) == 0)
      ErrorText(panel.save_message);
    else
      ImGui::TextWrapped("%s", panel.save_message.c_str());
  }
}

void DrawPicture(Window& window)
{
  PanelState& panel = window.panel;
  Design& design = window.design;
  // Folded unless the window opens with a picture, as most designs have
  // none; its label names the picture while folded.
  const std::string& path = design.image;
  const std::string header =
      (path.empty() ? std::string("Picture") : "Picture: " + path.substr(path.find_last_of('/') + 1)) +
      "###Picture";
  if (!ImGui::CollapsingHeader(header.c_str(), path.empty() ? 0 : ImGuiTreeNodeFlags_DefaultOpen))
    return;
  // The picture's file is taken once typed, as the template's is; a file
  // that cannot be used stays in the field beside its error.
  char* image = panel.image.data();
  ImGui::InputText("Image", image, panel.image.size());
  if (ImGui::IsItemDeactivatedAfterEdit() && design.image != image)
    Print(SetImage(design, image));
  if (!ImGui::IsItemActive() && panel.image_of != design.image) {
    std::snprintf(image, panel.image.size(), "%s", design.image.c_str());
    panel.image_of = design.image;
  }
  // Its fit and the button that clears it share a row: the panel keeps
  // its height in a window 700 px high.
  const char* const fits[] = {"stretch", "tile"};
  int fit = design.image_fit == PictureFit::kTile ? 1 : 0;
  ImGui::SetNextItemWidth(ButtonWidth("stretch") + ImGui::GetFrameHeight());
  if (ImGui::Combo("##fit", &fit, fits, 2))
    Print(SetImageFit(design, fit == 1 ? PictureFit::kTile : PictureFit::kStretch));
  ImGui::SameLine();
  ImGui::TextUnformatted("Fit");
  SameLineIfFits(ButtonWidth("Clear image"));
  if (ImGui::Button("Clear image") && !design.image.empty())
    Print(SetImage(design, ""));
  if (window.texture.problem && window.texture.path == design.image)
    ErrorText(PictureProblemLine(window.texture.problem));
}

// One row of the facts: its value, or a placeholder while it is measured.
void FactRow(bool known, const char* name, const std::string& value)
{
  if (known)
    ImGui::TextWrapped("%s: %s", name, value.c_str());
  else
    ImGui::TextDisabled("%s: ...", name);
}

std::string Printf(const char* format, double a, double b = 0)
{
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void DrawFacts(Window& window)
{
  PanelState& panel = window.panel;
  // The same rows whether measured or not, so that the panel keeps its
  // height while the facts are made; whether they are, the header says.
  const bool current = FactsCurrent(window);
  const DesignFacts* facts = current ? window.facts.get() : nullptr;
  const bool built = window.strip && !window.strip->problem && window.strip->F.rows() > 0;
  const bool known = facts && facts->built;
  const char* header = !built     ? "Facts: no strip###Facts"
                       : !current ? "Facts: measuring...###Facts"
                                  : "Facts###Facts";
  panel.facts_open = ImGui::CollapsingHeader(header, ImGuiTreeNodeFlags_DefaultOpen);
  if (!panel.facts_open)
    return;
  FactRow(known, "Turns", known ? Printf("%.2f", facts->strip.turns) : "");
  FactRow(known, "Strip length", known ? Printf("%.1f cm", facts->strip.length) : "");
  FactRow(known, "Width",
          known ? Printf("%.2f to %.2f cm", facts->strip.least_width, facts->strip.greatest_width) : "");
  FactRow(built, "Faces", built ? std::to_string(window.strip->F.rows()) : "");
  const std::string paper = PaperName(window.design.sheet);
  if (!known) {
    FactRow(false, ("On " + paper).c_str(), "");
  } else if (!facts->problem.empty()) {
    ImGui::TextWrapped("No pages: %s", facts->problem.c_str());
  } else {
    const int pieces = facts->sheets.pieces, pages = facts->sheet_pages;
    ImGui::TextWrapped("On %s: %d piece%s, %d page%s", paper.c_str(), pieces, pieces == 1 ? "" : "s", pages,
                       pages == 1 ? "" : "s");
  }
  if (known && FormatOf(window.design) == TemplateFormat::kOnePage && !facts->cutout_problem.empty())
    ErrorText("The one-page cutout: [ERROR] " + facts->cutout_problem);
}

// The pieces' numbers, each on its piece's middle rung, where the strip
// is shown coloured by piece: behind the panel, on the scene, and on the
// wound strip only where that rung faces the viewer.
void DrawPieceNumbers(const Window& window)
{
  const View& view = window.view;
  if (view.colours != StripColours::kPieces || window.shown.scene == Scene::kPages ||
      !window.shown.colour_facts)
    return;
  const Strip& strip = *window.strip;
  const meshview::ViewerCore& core = window.viewer.core;
  Eigen::Matrix4f model, look, proj;
  core.compute_matrices(model, look, proj);
  const Eigen::Matrix4f model_view = look * model;
  const ImGuiIO& io = ImGui::GetIO();
  const float across = core.viewport(2) / std::max(1.0f, io.DisplayFramebufferScale.x);
  const float down = core.viewport(3) / std::max(1.0f, io.DisplayFramebufferScale.y);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const bool flat = view.showembedding;
  const Eigen::MatrixXd& X = flat ? strip.Vuv : strip.V;
  for (const PieceLabel& label : PieceLabels(strip.outline, window.shown.colour_facts->sheets.spans)) {
    if (label.lower >= X.rows() || label.upper >= X.rows())
      continue;
    const Eigen::Vector3d middle = 0.5 * (X.row(label.lower) + X.row(label.upper)).transpose();
    const Eigen::Vector4f eye =
        model_view * Eigen::Vector4f(static_cast<float>(middle.x()), static_cast<float>(middle.y()),
                                     static_cast<float>(middle.z()), 1);
    if (!flat) {
      // Outward on the cone is away from its axis.
      const Eigen::Vector3f out =
          model_view.topLeftCorner<3, 3>() *
          Eigen::Vector3f(static_cast<float>(middle.x()), 0, static_cast<float>(middle.z()));
      if (out.dot(-eye.head<3>()) <= 0)
        continue;
    }
    const Eigen::Vector4f clip = proj * eye;
    if (clip.w() <= 0)
      continue;
    const float x = (clip.x() / clip.w() + 1) / 2 * across, y = (1 - clip.y() / clip.w()) / 2 * down;
    const std::string text = std::to_string(label.number);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 at(std::round(x - size.x / 2), std::round(y - size.y / 2));
    draw->AddRectFilled(ImVec2(at.x - 2, at.y - 1), ImVec2(at.x + size.x + 2, at.y + size.y + 1),
                        IM_COL32(255, 255, 255, 210), 3);
    draw->AddText(at, IM_COL32(20, 20, 20, 255), text.c_str());
  }
}

} // namespace

float DrawPanel(Window& window)
{
  PanelState& panel = window.panel;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float em = ImGui::GetFontSize();
  const float label = ImGui::CalcTextSize(kLongestLabel).x;
  // Narrower in a small window, never so narrow that a label is cut: the
  // fields give way first, down to a few characters.
  const float least = label + 7 * em + style.ItemInnerSpacing.x + 2 * style.WindowPadding.x;
  const float width = std::max(least, std::min(26 * em, 0.45f * screen->WorkSize.x));
  const bool small = screen->WorkSize.x < kFoldBelowWidth;
  if (small != panel.folded_small) {
    ImGui::SetNextWindowCollapsed(small, ImGuiCond_Always);
    panel.folded_small = small;
  }
  ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - width, screen->WorkPos.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, screen->WorkSize.y));
  const bool open = ImGui::Begin("Pelvanor", nullptr,
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings);
  if (open) {
    ImGui::PushItemWidth(
        std::max(4 * em, width - 2 * style.WindowPadding.x - style.ItemInnerSpacing.x - label));
    DrawHistory(window);
    DrawDesign(window);
    DrawView(window);
    DrawTemplate(window);
    DrawPicture(window);
    DrawFacts(window);
    ImGui::PopItemWidth();
    // The content's end against the panel's own height: a layout is
    // whole when the panel holds all of it.
    panel.whole = ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y <=
                  ImGui::GetWindowHeight() + 0.5f;
  }
  panel.editing = ImGui::IsAnyItemActive();
  ImGui::End();
  DrawPieceNumbers(window);
  panel.covered = open ? width : 0;
  return panel.covered;
}
