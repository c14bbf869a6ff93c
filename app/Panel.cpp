#include "Panel.h"

#include <algorithm>
#include <cstdio>
#include <imgui.h>

#include "Commands.h"
#include "Options.h"
#include "PagesView.h"
#include "ProblemWords.h"
#include "Template.h"
#include "Window.h"

namespace {

// A design value as a field to drag or type into; typed values are not
// clamped, so that a refused one shows its error as a key would.
void DesignDrag(Window& window, const char* label, DesignField field, float speed, double low, double high,
                const char* format)
{
  double value = FieldValue(window.design, field);
  if (ImGui::DragScalar(label, ImGuiDataType_Double, &value, speed, &low, &high, format))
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

void DrawDesign(Window& window)
{
  if (!ImGui::CollapsingHeader("Design", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  DesignDrag(window, "Bottom circumference", DesignField::kBottomCircumference, 0.05f, 0, 1000, "%.3f cm");
  DesignDrag(window, "Top circumference", DesignField::kTopCircumference, 0.05f, 0, 1000, "%.3f cm");
  DesignDrag(window, "Height", DesignField::kHeight, 0.02f, 0.01, 1000, "%.3f cm");
  DesignDrag(window, "Cut angle", DesignField::kCutAngle, 0.1f, 0.1, 89.9, "%.2f deg");
  int samples = static_cast<int>(window.design.strip.cir_res);
  if (ImGui::DragInt("Samples per turn", &samples, 0.5f, 10, 100000))
    Print(SetField(window.design, DesignField::kSamples, samples));
  bool turns_equal = window.design.strip.equidistant;
  if (ImGui::Checkbox("Equidistant turns", &turns_equal))
    Print(SetField(window.design, DesignField::kEquidistant, turns_equal ? 1 : 0));
  DesignDrag(window, "Gap", DesignField::kGap, 0.05f, 0, 100, "%.2f mm");
  DesignDrag(window, "Glue flap", DesignField::kGlue, 0.1f, 0, 100, "%.1f mm");
  if (window.strip && window.strip->problem) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.8f, 0.1f, 0.1f, 1.0f));
    ImGui::TextWrapped("[ERROR] %s", ProblemWords(window.strip->problem, Reader::kPanel).c_str());
    ImGui::PopStyleColor();
  }
}

void DrawView(Window& window)
{
  if (!ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  View& view = window.view;
  int flat = view.showembedding ? 1 : 0;
  if (ImGui::RadioButton("Wound strip", &flat, 0) && view.showembedding)
    Print(ToggleFlatView(view));
  ImGui::SameLine();
  if (ImGui::RadioButton("Flat layout", &flat, 1) && !view.showembedding)
    Print(ToggleFlatView(view));
  bool points = view.showpoints;
  if (ImGui::Checkbox("Points", &points))
    Print(TogglePoints(view));
  ImGui::SameLine();
  bool pages = view.showpages;
  if (ImGui::Checkbox("Show the pages", &pages))
    Print(TogglePages(view));
  if (ImGui::Button("Fit view (R)"))
    window.viewer.fit_view();
}

void DrawTemplate(Window& window)
{
  if (!ImGui::CollapsingHeader("Template", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  PanelState& panel = window.panel;
  Design& design = window.design;
  char path[1024];
  std::snprintf(path, sizeof path, "%s", design.path.c_str());
  if (ImGui::InputText("File", path, sizeof path))
    design.path = path;
  ImGui::TextDisabled("Format: %s", FormatName(FormatOf(design)));

  char* paper = panel.paper.data();
  if (paper[0] == '\0')
    std::snprintf(paper, panel.paper.size(), "%s", PaperName(design.sheet).c_str());
  ImGui::InputText("Paper", paper, panel.paper.size());
  // A paper name is only whole once the user is done typing it.
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    Print(SetPaper(design, paper, design.sheet.margin, panel.paper_message));
    std::snprintf(paper, panel.paper.size(), "%s", PaperName(design.sheet).c_str());
  }
  double margin = design.sheet.margin;
  const double no_margin = 0, most = 100;
  if (ImGui::DragScalar("Margin", ImGuiDataType_Double, &margin, 0.1f, &no_margin, &most, "%.1f mm"))
    Print(SetPaper(design, PaperName(design.sheet), margin, panel.paper_message));
  if (!panel.paper_message.empty())
    ImGui::TextWrapped("%s", panel.paper_message.c_str());

  if (ImGui::Button("Save (Ctrl+S)"))
    SaveNow(window);
  if (!panel.save_message.empty())
    ImGui::TextWrapped("%s", panel.save_message.c_str());
}

void DrawFacts(Window& window)
{
  PanelState& panel = window.panel;
  panel.facts_open = ImGui::CollapsingHeader("Facts", ImGuiTreeNodeFlags_DefaultOpen);
  if (!panel.facts_open)
    return;
  const DesignFacts& facts = panel.facts;
  if (!facts.made || !SameDesign(facts.design, window.design)) {
    ImGui::TextDisabled("(measuring once the design stops changing)");
    return;
  }
  if (!facts.built) {
    ImGui::TextDisabled("No strip");
    return;
  }
  ImGui::Text("Turns: %.2f", facts.strip.turns);
  ImGui::Text("Strip length: %.1f cm", facts.strip.length);
  ImGui::Text("Width: %.2f to %.2f cm", facts.strip.least_width, facts.strip.greatest_width);
  ImGui::Text("Faces: %d", facts.faces);
  if (!facts.problem.empty())
    ImGui::TextWrapped("No pages: %s", facts.problem.c_str());
  else
    ImGui::Text("On %s: %d piece%s, %d page%s", PaperName(window.design.sheet).c_str(), facts.sheets.pieces,
                facts.sheets.pieces == 1 ? "" : "s", static_cast<int>(facts.sheets.pages.size()),
                facts.sheets.pages.size() == 1 ? "" : "s");
}

} // namespace

bool RefreshShownFacts(Window& window)
{
  PanelState& panel = window.panel;
  const View& view = window.view;
  const bool pages_shown = view.showpages && view.showembedding;
  const bool stopped = panel.seen_a_frame && SameDesign(window.design, panel.last_design);
  panel.last_design = window.design;
  panel.seen_a_frame = true;
  bool made = false;
  // Facts of a design whose strip is not built yet would be of the old one.
  const bool settled = window.strip && SameDesign(window.built, window.design);
  if (stopped && settled && (panel.facts_open || pages_shown) &&
      !(panel.facts.made && SameDesign(panel.facts.design, window.design))) {
    panel.facts = MakeDesignFacts(window.design, *window.strip);
    made = true;
  }
  meshview::Viewer& viewer = window.viewer;
  const bool showing_lines = viewer.data.lines.rows() > 0;
  const bool facts_now = panel.facts.made && SameDesign(panel.facts.design, window.design);
  if (pages_shown && (made || !showing_lines || viewer.data.F.rows() > 0) && facts_now)
    ShowPages(panel.facts.sheets, window.design.sheet.margin, viewer);
  else if (!pages_shown && showing_lines)
    MeshUpdate(window);
  return made;
}

float DrawPanel(Window& window)
{
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float width = std::min(ImGui::GetFontSize() * 26, 0.5f * screen->WorkSize.x);
  ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - width, screen->WorkPos.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, screen->WorkSize.y));
  const bool open = ImGui::Begin("Pelvanor", nullptr,
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings);
  if (open) {
    ImGui::PushItemWidth(ImGui::GetFontSize() * 12);
    DrawDesign(window);
    DrawView(window);
    DrawTemplate(window);
    DrawFacts(window);
    ImGui::PopItemWidth();
  }
  ImGui::End();
  return open ? width : 0;
}
