// The program's commands: every change a key, the panel or a test makes to
// the design or to how it is shown, by name. Each returns the console lines
// it has to say, which the caller prints; none rebuilds the strip, which
// follows the design wherever it is shown.
#ifndef PELVANOR_COMMANDS_H
#define PELVANOR_COMMANDS_H

#include <string>

#include "Console.h"
#include "Design.h"
#include "Strip.h"

// How the strip is coloured: its own colours, or how it winds, each piece
// of the template or each turn round the cone in a colour of its own.
enum class StripColours { kOwn, kPieces, kTurns };

// How the design is shown, apart from the design itself.
struct View {
  bool showpoints = false;    // the spiral cut's samples as points
  bool showembedding = false; // the strip laid flat instead of wound
  bool showpages = false;     // the flat view shows the template's pages instead of the strip
  StripColours colours = StripColours::kOwn;
};

bool SameView(const View& a, const View& b);

// One cut-angle step: pi/256 radians.
constexpr double kCutAngleStep = 0.01227184630308513;

// The radius of end 1 (bottom) or 2 (top) one millimetre larger, or smaller
// when `modifier` is not 0; "r1 = ..." or "r2 = ...".
ConsoleLines StepRadius(Design& design, int end, int modifier);

// The height one millimetre larger, or smaller when `modifier` is not 0;
// "h = ...".
ConsoleLines StepHeight(Design& design, int modifier);

// The cut angle one step steeper (`up`) or flatter, always inside 0 to 90
// degrees, which also gives the ring a cut; "Angle = ...".
ConsoleLines StepCutAngle(Design& design, bool up);

// Ten samples per turn more (`up`) or fewer, never fewer than 10 nor more
// than a strip may have steps; "Resolution: ...".
ConsoleLines StepResolution(Design& design, bool up);

// Shows or hides the points; switches between the wound strip and the flat
// layout; shows or hides the pages, which are a flat view, so that showing
// them lays the strip flat. They say nothing.
ConsoleLines TogglePoints(View& view);
ConsoleLines ToggleFlatView(View& view);
ConsoleLines TogglePages(View& view);

// Colours the strip as `colours` says, wound and flat alike; says nothing.
ConsoleLines SetColours(View& view, StripColours colours);

// The list of keys.
ConsoleLines KeyList();

// The design's values as the panel shows them, in the user's units.
enum class DesignField {
  kBottomCircumference, // cm
  kTopCircumference,    // cm
  kHeight,              // cm
  kCutAngle,            // degrees
  kSamples,             // per turn
  kEquidistant,         // 0 or 1
  kGap,                 // mm between turns
  kGlue,                // mm, width of the glue flaps
};

// The value of `field` in `design`, in its unit above; the gap is the one
// the builder uses, its default included.
double FieldValue(const Design& design, DesignField field);

// Sets `field` to `value` (unit as above) inside the key table's bounds: a
// cut angle at 0 or 90 degrees or beyond stays one key step inside, samples
// are whole, at least 10 and at most a strip's steps, gap and glue at least
// 0. Returns the line of the matching key, or of the field for the fields
// without a key ("Gap = 2 mm").
ConsoleLines SetField(Design& design, DesignField field, double value);

// Takes `paper` (a name or WIDTHxHEIGHT in mm) and `margin` (mm) for the
// template's pages, as the -paper and -margin options do. On a refusal the
// design stays as it was, the one "[ERROR] " line is returned and
// `message` says it in the panel's words, naming its fields; otherwise
// `message` is "" and the lines say what changed ("Paper: A3", "Margin =
// 15 mm"), the paper's line when nothing did.
ConsoleLines SetPaper(Design& design, const std::string& paper, double margin, std::string& message);

// "Paper: " and the design's paper as a user names it ("Paper: A3").
std::string PaperLine(const Design& design);

// The template's file, whose name picks the format; "File: PATH".
ConsoleLines SetPath(Design& design, const std::string& path);

// The picture wound with the strip and printed on every piece, "" for
// none; "Image: FILE" or "Image: none". Whether the file can be used is
// found when it is read (the window, the writers).
ConsoleLines SetImage(Design& design, const std::string& path);

// How the picture covers the cone; "Image fit: stretch" or "Image fit:
// tile".
ConsoleLines SetImageFit(Design& design, PictureFit fit);

// The lines that say how `to` differs from `from`, one per value that
// differs, as the key or field that sets it prints it ("h = 5", "Paper:
// A3", "Margin = 15 mm", "File: cone.pdf", "Image: none"), in the panel's
// order; none for
// the same design.
ConsoleLines ChangeLines(const Design& from, const Design& to);

// Writes the template of `strip`, built from `design`, to the design's
// file through the command line's writers. Returns what they say, or
// "Wrote PATH" for the one-page cutout, or the builder's "[ERROR] " line
// when there is no strip; `message` gets the first line (or says that
// nothing was written), to show until the next save.
ConsoleLines SaveTemplate(const Design& design, const Strip& strip, std::string& message);

#endif
