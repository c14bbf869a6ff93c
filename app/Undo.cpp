/*
 * Keeps undo and redo as two stacks of whole designs: a step either way pops one stack and pushes
 * the current design on the other.
 */
#include "Undo.h"

#include <string>
#include <utility>

#include "Commands.h"

namespace {

// `word`, then what changed from `from` to `to` as one line.
std::string StepLine(const char* word, const Design& from, const Design& to)
{
  std::string line = word;
  const ConsoleLines changes = ChangeLines(from, to);
  // Without changes the line stays the bare word, with no colon.
  for (size_t i = 0; i < changes.size(); ++i)
    line += (i == 0 ? ": " : ", ") + changes[i];
  return line;
}

// Moves `design` to the latest of `from`, keeping it on `to`.
ConsoleLines Step(std::deque<Design>& from, std::deque<Design>& to, Design& design, const char* word,
                  const char* nothing)
{
  if (from.empty())
    return {nothing};
  Design target = std::move(from.back());
  from.pop_back();
  // Worded before the moves below, while `design` and `target` both still hold their values.
  const std::string line = StepLine(word, design, target);
  to.push_back(std::move(design));
  design = std::move(target);
  return {line};
}

} // namespace

void RecordEdit(DesignHistory& history, const Design& before, const Design& after)
{
  // An edit that changes nothing returns here, so the redo steps survive it.
  if (SameDesign(before, after))
    return;
  history.back.push_back(before);
  while (history.back.size() > kUndoSteps)
    history.back.pop_front();
  history.forward.clear();
}

bool CanUndo(const DesignHistory& history)
{
  return !history.back.empty();
}

bool CanRedo(const DesignHistory& history)
{
  return !history.forward.empty();
}

ConsoleLines UndoEdit(DesignHistory& history, Design& design)
{
  return Step(history.back, history.forward, design, "Undo", "Nothing to undo");
}

ConsoleLines RedoEdit(DesignHistory& history, Design& design)
{
  // No trimming to kUndoSteps is needed: a step takes one design and adds one, so both stacks
  // together hold as many as before.
  return Step(history.forward, history.back, design, "Redo", "Nothing to redo");
}
