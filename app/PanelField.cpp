/*
 * Draws a draggable number that can also be typed into, holding typed values back until typing
 * ends.
 */
#include "PanelField.h"

#include <imgui.h>
#include <imgui_internal.h>

bool ValueField(FieldTyping& typing, int id, const char* label, double shown, float speed, double low,
                double high, const char* format, double& value)
{
  const bool was_typing = typing.field == id;
  value = was_typing ? typing.value : shown;
  const bool changed = ImGui::DragScalar(label, ImGuiDataType_Double, &value, speed, &low, &high, format);
  // ImGui turns the drag into a text field of its own while it is typed into.
  const bool typing_now = ImGui::TempInputIsActive(ImGui::GetItemID());
  if (typing_now && !was_typing) {
    typing.field = id;
    typing.value = shown;
    typing.edited = false;
  }
  // Also covers the frame in which the text field closes, so a last change is kept.
  if ((typing_now || was_typing) && changed) {
    typing.value = value;
    typing.edited = true;
  }
  if (typing_now)
    return false;
  if (was_typing) {
    typing.field = -1;
    value = typing.value;
    // Typing commits once, on closing, and only if edited; Escape in that frame drops it.
    return typing.edited && !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  }
  return changed;
}
