#include "Panel.h"

#include <algorithm>
#include <cstdio>
#include <imgui.h>

#include "Interaction.h"
#include "Options.h"
#include "PagesView.h"
#include "State.h"
#include "Template.h"

PanelState panel;

namespace {

constexpr int kControl = 2;

// A design value as a field to drag or type into; typed values are not
// clamped, so that a refused one shows its error as a key would.
void DesignDrag(const char* label, DesignField field, float speed, double low, double high,
                const char* format)
{
  double value = DesignValue(field);
  if (ImGui::DragScalar(label, ImGuiDataType_Double, &value, speed, &low, &high, format))
    EditDesign(field, value);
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

void DrawDesign()
{
  if (!ImGui::CollapsingHeader("Design", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  DesignDrag("Bottom circumference", DesignField::kBottomCircumference, 0.05f, 0, 1000, "%.3f cm");
  DesignDrag("Top circumference", DesignField::kTopCircumference, 0.05f, 0, 1000, "%.3f cm");
  DesignDrag("Height", DesignField::kHeight, 0.02f, 0.01, 1000, "%.3f cm");
  DesignDrag("Cut angle", DesignField::kCutAngle, 0.1f, 0.1, 89.9, "%.2f deg");
  int samples = static_cast<int>(cir_res);
  if (ImGui::DragInt("Samples per turn", &samples, 0.5f, 10, 100000))
    EditDesign(DesignField::kSamples, samples);
  bool turns_equal = equidistant;
  if (ImGui::Checkbox("Equidistant turns", &turns_equal))
    EditDesign(DesignField::kEquidistant, turns_equal ? 1 : 0);
  DesignDrag("Gap", DesignField::kGap, 0.05f, 0, 100, "%.2f mm");
  DesignDrag("Glue flap", DesignField::kGlue, 0.1f, 0, 100, "%.1f mm");
  if (!strip_problem.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.8f, 0.1f, 0.1f, 1.0f));
    ImGui::TextWrapped("[ERROR] %s", strip_problem.c_str());
    ImGui::PopStyleColor();
  }
}

void DrawView(meshview::Viewer& viewer)
{
  if (!ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  // Through the keys, so that the panel and the table stay one command.
  int flat = showembedding ? 1 : 0;
  if (ImGui::RadioButton("Wound strip", &flat, 0) && showembedding)
    key_down(viewer, 'q', 0);
  ImGui::SameLine();
  if (ImGui::RadioButton("Flat layout", &flat, 1) && !showembedding)
    key_down(viewer, 'q', 0);
  bool points = showpoints;
  if (ImGui::Checkbox("Points", &points))
    key_down(viewer, 'p', 0);
  ImGui::SameLine();
  // The pages are a flat view, so asking for them lays the strip flat.
  if (ImGui::Checkbox("Show the pages", &showpages) && showpages && !showembedding)
    key_down(viewer, 'q', 0);
  if (ImGui::Button("Fit view (R)"))
    viewer.fit_view();
}

void DrawTemplate()
{
  if (!ImGui::CollapsingHeader("Template", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  char path[1024];
  std::snprintf(path, sizeof path, "%s", panel.path.c_str());
  if (ImGui::InputText("File", path, sizeof path))
    panel.path = path;
  ImGui::TextDisabled("Format: %s", FormatName(FormatOf(panel.path)));

  static char paper[64] = "";
  if (paper[0] == '\0')
    std::snprintf(paper, sizeof paper, "%s", PaperName(sheet_options).c_str());
  ImGui::InputText("Paper", paper, sizeof paper);
  // A paper name is only whole once the user is done typing it.
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    panel.paper_message = EditPaper(paper, sheet_options.margin);
    std::snprintf(paper, sizeof paper, "%s", PaperName(sheet_options).c_str());
  }
  double margin = sheet_options.margin;
  const double no_margin = 0, most = 100;
  if (ImGui::DragScalar("Margin", ImGuiDataType_Double, &margin, 0.1f, &no_margin, &most, "%.1f mm"))
    panel.paper_message = EditPaper(PaperName(sheet_options), margin);
  if (!panel.paper_message.empty())
    ImGui::TextWrapped("%s", panel.paper_message.c_str());

  if (ImGui::Button("Save (Ctrl+S)"))
    panel.save_message = SaveDesign(panel.path);
  if (!panel.save_message.empty())
    ImGui::TextWrapped("%s", panel.save_message.c_str());
}

void DrawFacts()
{
  panel.facts_open = ImGui::CollapsingHeader("Facts", ImGuiTreeNodeFlags_DefaultOpen);
  if (!panel.facts_open)
    return;
  const DesignFacts& facts = panel.facts;
  if (facts.key != DesignKey(panel.path)) {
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
    ImGui::Text("On %s: %d piece%s, %d page%s", PaperName(sheet_options).c_str(), facts.sheets.pieces,
                facts.sheets.pieces == 1 ? "" : "s", static_cast<int>(facts.sheets.pages.size()),
                facts.sheets.pages.size() == 1 ? "" : "s");
}

bool panel_pre_draw(meshview::Viewer& viewer)
{
  RefreshShownFacts();
  return pre_draw(viewer);
}

} // namespace

bool panel_key_down(meshview::Viewer& viewer, unsigned char key, int modifier)
{
  if (key == 'S' && (modifier & kControl)) {
    panel.save_message = SaveDesign(panel.path);
    return true;
  }
  return key_down(viewer, key, modifier);
}

bool RefreshShownFacts()
{
  const bool pages_shown = showpages && showembedding;
  const std::string key = DesignKey(panel.path);
  const bool stopped = key == panel.last_key;
  panel.last_key = key;
  bool made = false;
  if (stopped && (panel.facts_open || pages_shown))
    made = UpdateFacts(panel.facts, panel.path);
  const bool showing_lines = viewer.data.lines.rows() > 0;
  if (pages_shown && (made || !showing_lines || viewer.data.F.rows() > 0) && panel.facts.key == key)
    ShowPages(panel.facts.sheets);
  else if (!pages_shown && showing_lines)
    MeshUpdate();
  return made;
}

float DrawPanel(meshview::Viewer& viewer)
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
    DrawDesign();
    DrawView(viewer);
    DrawTemplate();
    DrawFacts();
    ImGui::PopItemWidth();
  }
  ImGui::End();
  return open ? width : 0;
}

void RegisterPanel(const std::string& path)
{
  panel = PanelState();
  panel.path = path;
  viewer.callback_panel = DrawPanel;
  viewer.callback_key_down = panel_key_down;
  viewer.callback_pre_draw = panel_pre_draw;
}
