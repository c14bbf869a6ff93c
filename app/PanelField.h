// A number field of the panel: dragged, its value applies as it goes;
// typed, only once the typing is done, so that a value typed digit by digit
// ("0.5") is never built half typed ("0").
#ifndef PELVANOR_PANEL_FIELD_H
#define PELVANOR_PANEL_FIELD_H

// Which field a value is being typed into, and the value typed so far.
struct FieldTyping {
  int field = -1; // -1 for none
  double value = 0;
  bool edited = false; // the typing changed the value
};

// Draws field `id` labelled `label` showing `shown` with ImGui, dragged by
// `speed` a pixel within `low` to `high`, shown in `format`. A drag gives
// each new value as it goes; a value typed after a double-click or
// Ctrl+click (not held within the bounds) once Enter is pressed or the
// field is left, and none when Escape drops it. Returns whether there is a
// `value` to apply; `typing` carries the typing from frame to frame.
bool ValueField(FieldTyping& typing, int id, const char* label, double shown, float speed, double low,
                double high, const char* format, double& value);

#endif
