// Undo and redo over the design: every edit the keys and the panel make is
// one step back, a drag or a typed value as a whole, kept as the Design
// values before and after it.
#ifndef PELVANOR_UNDO_H
#define PELVANOR_UNDO_H

#include <cstddef>
#include <deque>

#include "Console.h"
#include "Design.h"

// Steps kept to go back; older ones are forgotten. A design is a few
// hundred bytes, so that many cost nothing.
constexpr std::size_t kUndoSteps = 1000;

struct DesignHistory {
  std::deque<Design> back;    // the design before each edit, the latest last
  std::deque<Design> forward; // the designs undone, the latest undone last
};

// Records one edit that turned `before` into `after`: nothing when they are
// the same design; otherwise `before` is kept to go back to, the oldest
// step forgotten beyond kUndoSteps, and what was undone can no longer be
// redone.
void RecordEdit(DesignHistory& history, const Design& before, const Design& after);

bool CanUndo(const DesignHistory& history);
bool CanRedo(const DesignHistory& history);

// Puts `design` back as it was before the latest edit not undone, and
// returns "Undo: " with what that changed back, as the edits print it
// ("Undo: h = 5", several joined by ", "), or "Nothing to undo".
ConsoleLines UndoEdit(DesignHistory& history, Design& design);

// Makes the latest undone edit again; "Redo: h = 5.1", or "Nothing to redo".
ConsoleLines RedoEdit(DesignHistory& history, Design& design);

#endif
