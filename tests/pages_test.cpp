// The pages of real templates as a maker builds from them: the band every
// page carries whatever the file is called, tiles that go together one way
// only, the overview, and options that pass their check never stopping the
// layout, from the command line, the panel or the facts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Facts.h"
#include "MakeSheets.h"
#include "Overview.h"
#include "PageTexts.h"
#include "PolygonClipping.h"
#include "Strip.h"
#include "Template.h"
#include "TextBoxes.h"
#include "TextLabels.h"
#include "TileMarks.h"

namespace {

// Points are 72 to the inch, so 8 of them are 8 * 25.4 / 72 = 2.82 mm. The checks below use it as
// the smallest text size a page may carry.
constexpr double kEightPoints = 8 * 25.4 / 72; // mm

// What one command line leaves at each stage: the parsed run, the design taken from it, the strip
// cut from the design and the pages laid out from both. After a refusal `strip` and `sheets` are
// still as constructed, so a test that reads pages has to know first that the run was not refused.
struct Made {
  Design design;
  Strip strip;
  Sheets sheets;
  CommandLineRun run;
};

// The template a command line (after "pelvanor") makes, as the program makes
// it, without writing it.
Made Make(const std::vector<std::string>& args)
{
  // The first entry stands for the program's name, as in a real argv. The others point into the
  // strings of `args`, which have to stay alive and unmoved until the command line has been read.
  std::vector<const char*> argv = {"pelvanor"};
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  Made made;
  made.run = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  // The design is copied before the refusal is looked at, so a caller gets it either way. The
  // return below then leaves the page list empty.
  made.design = made.run.design;
  if (made.run.refused)
    return made;
  made.strip = MakeStrip(made.design);
  MakeDesignSheets(made.design, made.strip, made.sheets);
  return made;
}

// Splits at spaces only and knows no quoting, so a file name with a space has to go to Make as its
// own argument. Several spaces in a row give no empty words.
std::vector<std::string> Words(const std::string& line)
{
  std::vector<std::string> words;
  size_t start = 0;
  while (start < line.size()) {
    // At the last word find returns npos, which min brings down to the line's length. `start` then
    // becomes one more than that length and ends the loop.
    const size_t end = std::min(line.find(' ', start), line.size());
    if (end > start)
      words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The straight distance from the first point to the last, which is the line's real length only if
// it has two points. It needs at least one row.
double Length(const Eigen::MatrixX2d& line)
{
  return (line.row(line.rows() - 1) - line.row(0)).norm();
}

bool Horizontal(const Eigen::MatrixX2d& line)
{
  // The row count is tested first, because a line of one point has no row 1 to read.
  return line.rows() == 2 && std::abs(line(0, 1) - line(1, 1)) < 1e-9;
}

// Whether no edge of the closed polygon `P` meets `box` and no corner of
// `box` lies inside `P`.
bool Apart(const TextBox& box, const Eigen::MatrixX2d& P)
{
  // The modulo joins the last corner to the first, so the closing edge is tested as well.
  for (Eigen::Index i = 0; i < P.rows(); ++i)
    if (SegmentMeetsBox(P.row(i), P.row((i + 1) % P.rows()), box))
      return false;
  // A box wholly inside `P` meets none of its edges, so the loop above would miss it. Its corners
  // give it away.
  for (int k = 0; k < 4; ++k)
    if (InsidePolygon(P, box.row(k).transpose()))
      return false;
  return true;
}

// The corners go round the rectangle, so that neighbouring rows are its sides. Page y grows
// downwards, which makes (x0, y0) the upper left corner when the smaller values come first.
TextBox Rectangle(double x0, double y0, double x1, double y1)
{
  TextBox box;
  box << x0, y0, x1, y0, x1, y1, x0, y1;
  return box;
}

// These cover flaps, named and custom papers, a zero margin, the equidistant cut and two file
// formats. Each is split at its spaces, so the fifth word has to be the file name. The band and
// overview tests both walk the list.
const char* const kTemplates[] = {
    "30 20 8 30 cone.pdf -glue=5",
    "100 100 40 60 c.pdf",
    "60 40 30 20 c.pdf -paper=letter",
    "40 20 8 30 e.pdf -equidistant",
    "18 9 5 45 n.pdf -paper=120x47 -margin=0",
    "100 80 40 70 b.svg -glue=5 -paper=a3",
};

Made MakeLine(const std::string& line)
{
  return Make(Words(line));
}

// ----------------------------------------------------------------------------
// The band at every page's bottom.

TEST(PageBand, EveryPageCarriesItsCheckLinesLegendAndTextsInTheBand)
{
  for (const char* line : kTemplates) {
    SCOPED_TRACE(line);
    const Made made = MakeLine(line);
    ASSERT_FALSE(made.run.refused);
    const SheetOptions& sheet = made.design.sheet;
    // Since y grows down the page, the band's bottom is the larger y, one margin up from the
    // paper's edge, and its top is that less the band's height.
    const double left = sheet.margin, right = sheet.paper_width - sheet.margin;
    const double bottom = sheet.paper_height - sheet.margin, top = bottom - TextBand(sheet);
    const int pages = static_cast<int>(made.sheets.pages.size());
    ASSERT_GE(pages, 1);
    for (int p = 0; p < pages; ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const SheetPage& page = made.sheets.pages[p];
      // Lengths are rounded to a thousandth of a mm, so that rounding noise cannot split one
      // length into two entries. The comparison below is with the whole set: a level two-point
      // mark of any length but 25.4 or 50 fails it, while upright strokes are not collected.
      std::set<double> lengths;
      for (const Eigen::MatrixX2d& mark : page.marks) {
        if (Horizontal(mark))
          lengths.insert(std::round(Length(mark) * 1000) / 1000);
        // Marks of every direction are held to the band here, not just the level ones measured
        // above.
        for (Eigen::Index i = 0; i < mark.rows(); ++i) {
          EXPECT_GE(mark(i, 0), left - 1e-9);
          EXPECT_LE(mark(i, 0), right + 1e-9);
          EXPECT_GE(mark(i, 1), top - 1e-9);
          EXPECT_LE(mark(i, 1), bottom + 1e-9);
        }
      }
      EXPECT_EQ(lengths, (std::set<double>{25.4, 50}));
      // The legend's texts share the band with the page's own, so both go into one list and an
      // overlap between the two groups is found too.
      std::vector<SheetText> texts = page.texts;
      texts.insert(texts.end(), page.legend.texts.begin(), page.legend.texts.end());
      std::set<std::string> said;
      std::vector<TextBox> boxes;
      for (const SheetText& t : texts) {
        said.insert(t.text);
        EXPECT_GE(t.size, kEightPoints) << t.text;
        EXPECT_EQ(t.angle, 0) << t.text;
        const TextBox box = BoxOf(t, 0);
        EXPECT_GE(box.col(0).minCoeff(), left - 1e-9) << t.text;
        EXPECT_LE(box.col(0).maxCoeff(), right + 1e-9) << t.text;
        EXPECT_GE(box.col(1).minCoeff(), top) << t.text;
        EXPECT_LE(box.col(1).maxCoeff(), bottom + 1e-9) << t.text;
        // Each box is held against those before it, which tests every pair once.
        for (const TextBox& other : boxes)
          EXPECT_FALSE(BoxesMeet(box, other)) << t.text;
        boxes.push_back(box);
      }
      for (const char* text : {"50 mm", "1 in", "cut", "fold", "glue"})
        EXPECT_EQ(said.count(text), 1u) << text;
      EXPECT_EQ(said.count("page " + std::to_string(p + 1) + " of " + std::to_string(pages)), 1u);
      // rfind with position 0 can match at the start only, so this is a test for a prefix. The
      // circumferences and options that follow it differ from template to template.
      EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                              [](const std::string& t) { return t.rfind("Circumferences ", 0) == 0; }));
      EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                              [](const std::string& t) { return t.rfind("pelvanor ", 0) == 0; }));
      // The legend draws a line of each kind beside its word.
      EXPECT_EQ(page.legend.solid.size(), 1u);
      EXPECT_EQ(page.legend.folds.size(), 1u);
      EXPECT_EQ(page.legend.tints.size(), 1u);
      // Nothing of a piece reaches into the band.
      for (const SheetPiece& piece : page.pieces)
        EXPECT_LE(piece.cut.col(1).maxCoeff(), top + 1e-9) << piece.number;
    }
  }
}

TEST(PageBand, TheDesignLineNamesTheBaseNameAndThePaperByItsName)
{
  // Each case gives the end of the design line and the whole command. In the last one the folder
  // goes and the apostrophe needs quoting: the quotes close, an escaped apostrophe follows and
  // they open again, so it's.dxf becomes 'it'\''s.dxf'. LEGAL comes back in small letters.
  const struct {
    std::vector<std::string> args;
    std::string design_ends, command;
  } cases[] = {
      {{"30", "20", "8", "30", "some/folder/cone.pdf", "-glue=5"},
       ", paper a4",
       "pelvanor 30 20 8 30 cone.pdf -glue=5"},
      {{"30", "20", "8", "30", "c.pdf", "-paper=letter"},
       ", paper letter",
       "pelvanor 30 20 8 30 c.pdf -paper=letter"},
      {{"30", "20", "8", "30", "c.pdf", "-paper=LEGAL"},
       ", paper legal",
       "pelvanor 30 20 8 30 c.pdf -paper=legal"},
      {{"30", "20", "8", "30", "c.svg", "-paper=305x305", "-nooverview"},
       ", paper 305x305",
       "pelvanor 30 20 8 30 c.svg -paper=305x305 -nooverview"},
      {{"30", "20", "8", "30", "/abs/it's.dxf", "-paper=297x210.5"},
       ", paper 297x210.5",
       "pelvanor 30 20 8 30 'it'\\''s.dxf' -paper=297x210.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Made made = Make(c.args);
    ASSERT_FALSE(made.run.refused);
    const std::string design = DesignLine(made.design);
    // The line is checked at its two ends, which leaves the wording between them free to change.
    EXPECT_EQ(design.rfind("Circumferences 30 and 20 cm, height 8 cm, cut angle 30 deg", 0), 0u) << design;
    EXPECT_EQ(design.substr(design.size() - c.design_ends.size()), c.design_ends) << design;
    EXPECT_EQ(PageCommandLine(made.design, 200), c.command);
    // The page has to carry the very same two strings, so for these short names its own line width
    // must not shorten anything.
    const std::vector<SheetText>& texts = made.sheets.pages.at(0).texts;
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [&](const SheetText& t) { return t.text == c.command; }));
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [&](const SheetText& t) { return t.text == design; }));
  }
}

// A name's length, its folders and its characters change nothing of the
// layout: the band is as high for every name, and the name shortens.
TEST(PageBand, TheSameConeGivesTheSamePagesWhateverItsFileIsCalled)
{
  // Each of the 63 letters takes two bytes, so with its extension the name is 130 bytes but 67
  // characters. A limit counted in bytes would shorten it needlessly.
  std::string e_acute;
  for (int k = 0; k < 63; ++k)
    e_acute += "\xC3\xA9";
  // Fifteen folders of 201 characters with their slashes put 3015 characters before the base name,
  // none of which may reach the page.
  std::string folders;
  for (int k = 0; k < 15; ++k)
    folders += std::string(200, 'd') + "/";
  // The order matters, as the check for a shortened name below goes by index. The first name is
  // the yardstick for the rest. The last holds bytes that are not valid UTF-8: 0xFF occurs nowhere
  // in it, and 0xF4 cannot be followed by a plain n.
  const std::vector<std::string> names = {
      "c2.pdf",
      std::string(240, 'n') + ".pdf",
      folders + std::string(230, 'f') + ".pdf",
      e_acute + ".pdf",
      "c\xF4ne " + std::string(150, '\xFF') + ".pdf",
  };
  for (const char* cone : {"60 40 30 20", "100 100 40 60"}) {
    SCOPED_TRACE(cone);
    std::vector<std::string> args = Words(cone);
    // The cone's four numbers take places 0 to 3, so this empty word holds place 4 for the file
    // name that the loop fills in. The flap option comes after it, so that something follows the
    // name in the printed command.
    args.push_back("");
    args.push_back("-glue=5");
    std::vector<Made> made;
    for (const std::string& name : names) {
      args[4] = name;
      made.push_back(Make(args));
      ASSERT_FALSE(made.back().run.refused);
    }
    // The reference is taken once `made` has stopped growing. A push_back after it could move the
    // elements and leave it dangling.
    const Sheets& first = made[0].sheets;
    for (size_t n = 0; n < names.size(); ++n) {
      SCOPED_TRACE(n);
      const Sheets& sheets = made[n].sheets;
      // The counts are asserted, not just expected, because the loops below use the same index
      // into both templates.
      ASSERT_EQ(sheets.pages.size(), first.pages.size());
      EXPECT_EQ(sheets.pieces, first.pieces);
      EXPECT_EQ(sheets.overview_alone, first.overview_alone);
      for (size_t p = 0; p < sheets.pages.size(); ++p) {
        const SheetPage &page = sheets.pages[p], &was = first.pages[p];
        ASSERT_EQ(page.pieces.size(), was.pieces.size());
        for (size_t k = 0; k < page.pieces.size(); ++k) {
          EXPECT_EQ(page.pieces[k].number, was.pieces[k].number);
          EXPECT_EQ(page.pieces[k].tile, was.pieces[k].tile);
          // The outlines are compared exactly, with no tolerance: the name must not enter the
          // layout's arithmetic at all.
          EXPECT_EQ(page.pieces[k].cut, was.pieces[k].cut);
        }
        ASSERT_EQ(page.overview.marks.size(), was.overview.marks.size());
        for (size_t k = 0; k < page.overview.marks.size(); ++k)
          EXPECT_EQ(page.overview.marks[k], was.overview.marks[k]);
        // Its command line: one line, cut short in the name, by characters.
        const auto command = std::find_if(page.texts.begin(), page.texts.end(), [](const SheetText& t) {
          return t.text.rfind("pelvanor ", 0) == 0;
        });
        ASSERT_NE(command, page.texts.end());
        // A text that repair leaves as it is was valid already, so the odd bytes were dealt with
        // earlier and the cut did not split a letter's two bytes.
        EXPECT_EQ(RepairedUtf8(command->text), command->text);
        EXPECT_LE(TextCharacters(command->text), PageLineCharacters(made[n].design.sheet));
        EXPECT_EQ(command->text.find('/'), std::string::npos) << command->text;
        // The name's start, its extension and all that follows it stay.
        EXPECT_NE(command->text.find(names[n].substr(names[n].find_last_of('/') + 1, 1)), std::string::npos);
        EXPECT_NE(command->text.find(".pdf"), std::string::npos) << command->text;
        EXPECT_EQ(command->text.substr(command->text.size() - 8), " -glue=5") << command->text;
        // These are the names with base names of 244, 234 and over 150 characters. The short one
        // and the 67-character one fit on the line and must stay whole.
        const bool long_name = n == 1 || n == 2 || n == 4;
        // The three bytes are the UTF-8 form of the ellipsis, the sign that the name was cut.
        EXPECT_EQ(command->text.find("\xE2\x80\xA6") != std::string::npos, long_name) << command->text;
        // The command also has to stand at the same point as on the first template's page, however
        // much of the name is left.
        EXPECT_EQ(command->at, std::find_if(was.texts.begin(), was.texts.end(), [](const SheetText& t) {
                                 return t.text.rfind("pelvanor ", 0) == 0;
                               })->at);
      }
    }
  }
}

// ----------------------------------------------------------------------------
// Tiles.

// The registration crosses of `tile` (centre, page mm) by their numbers.
std::map<int, Eigen::Vector2d> Crosses(const SheetPiece& tile)
{
  std::vector<Eigen::Vector2d> centres;
  // Writing the bound as i + 1 keeps it right for a tile without marks, where size() - 1 would
  // wrap round to a huge number.
  for (size_t i = 0; i + 1 < tile.marks.size(); ++i) {
    const Eigen::MatrixX2d &a = tile.marks[i], &b = tile.marks[i + 1];
    if (a.rows() != 2 || b.rows() != 2 || std::abs(Length(a) - 5) > 1e-6 || std::abs(Length(b) - 5) > 1e-6)
      continue;
    const Eigen::Vector2d ma = (a.row(0) + a.row(1)).transpose() / 2,
                          mb = (b.row(0) + b.row(1)).transpose() / 2;
    const Eigen::Vector2d da = a.row(1) - a.row(0), db = b.row(1) - b.row(0);
    // Two neighbouring strokes of 5 mm make a cross if their middles coincide and the dot product
    // of their directions is zero, that is, if they stand at right angles.
    if ((ma - mb).norm() < 1e-6 && std::abs(da.dot(db)) < 1e-6)
      centres.push_back(ma);
  }
  std::map<int, Eigen::Vector2d> crosses;
  for (const SheetText& t : tile.texts) {
    // Only texts made wholly of digits go on, so stoi below cannot fail on a label or an overlap's
    // words.
    if (t.text.empty() || t.text.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // A number stands just after its cross.
    const Eigen::Vector2d middle = BoxOf(t, 0).colwise().mean();
    const auto nearest = std::min_element(centres.begin(), centres.end(),
                                          [&](const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
                                            return (a - middle).norm() < (b - middle).norm();
                                          });
    // Without any cross min_element returns the end, which must not be dereferenced, so that is
    // tested first. A number more than 7 mm from the nearest centre is taken to belong to no
    // cross.
    if (nearest == centres.end() || (*nearest - middle).norm() > 7)
      continue;
    // A number used twice on one tile would make the joining ambiguous. It is reported here, and
    // the later cross then replaces the earlier in the map.
    EXPECT_EQ(crosses.count(std::stoi(t.text)), 0u) << tile.number << "·" << tile.tile << " " << t.text;
    crosses[std::stoi(t.text)] = *nearest;
  }
  return crosses;
}

// The tiles are grouped by piece and then checked three ways: each carries its label inside its
// outline, each overlap is named by both its tiles, and the numbered crosses of two neighbours fit
// under a single motion.
TEST(Tiles, AssembleOneWayOnly)
{
  for (const char* line : {"100 100 40 60 c.pdf", "100 80 40 70 b.pdf -glue=5", "300 9 5 45 big.pdf"}) {
    SCOPED_TRACE(line);
    const Made made = MakeLine(line);
    ASSERT_TRUE(made.sheets.tiled);
    // The pointers lead into `made.sheets`, which therefore must not change while the map is in
    // use.
    std::map<int, std::vector<const SheetPiece*>> tiles; // by piece number
    std::set<std::string> names;
    for (const SheetPage& page : made.sheets.pages)
      for (const SheetPiece& piece : page.pieces)
        if (!piece.tile.empty()) {
          tiles[piece.number].push_back(&piece);
          // insert tells whether the name was new. The set spans all pieces, so a label has to be
          // unique in the whole template.
          EXPECT_TRUE(names.insert(TileLabel(piece.number, piece.tile)).second) << "two tiles named alike";
        }
    ASSERT_FALSE(tiles.empty());
    for (const auto& [number, of_piece] : tiles) {
      std::map<int, std::vector<std::pair<const SheetPiece*, Eigen::Vector2d>>> by_number;
      for (const SheetPiece* tile : of_piece) {
        const std::string label = TileLabel(number, tile->tile);
        SCOPED_TRACE(label);
        // Its label, readable and inside it; no text of it past its edge.
        const auto found = std::find_if(tile->texts.begin(), tile->texts.end(),
                                        [&](const SheetText& t) { return t.text == label; });
        ASSERT_NE(found, tile->texts.end());
        EXPECT_GE(found->size, kEightPoints);
        EXPECT_TRUE(BoxInside(BoxOf(*found, 0.999), tile->cut));
        for (const SheetText& t : tile->texts)
          EXPECT_TRUE(BoxInside(BoxOf(t, 0), tile->cut)) << t.text;
        // What each overlap says names a tile that says the same of it.
        int edges = 0;
        for (const SheetText& t : tile->texts)
          for (const auto& [mine, theirs] :
               {std::pair<std::string, std::string>("under ", "on "), {"on ", "under "}})
            if (t.text.rfind(mine, 0) == 0) {
              // Both wordings are tried on each text. If tile A of piece 2 says it lies under B,
              // then B has to say that it lies on A, and the other way round.
              ++edges;
              EXPECT_TRUE(names.count(t.text.substr(mine.size()))) << t.text;
              // What is skipped is the word, the digits of the piece's number and the two bytes
              // between number and tile name. For "on " and piece 12 that is 3 + 2 + 2 = 7 bytes,
              // and the rest is the tile's name. The neighbour is therefore sought in the same
              // piece.
              const std::string other = t.text.substr(mine.size() + std::to_string(number).size() + 2);
              const auto neighbour = std::find_if(of_piece.begin(), of_piece.end(),
                                                  [&](const SheetPiece* p) { return p->tile == other; });
              ASSERT_NE(neighbour, of_piece.end()) << t.text;
              const std::string back = theirs + label;
              EXPECT_TRUE(std::any_of((*neighbour)->texts.begin(), (*neighbour)->texts.end(),
                                      [&](const SheetText& s) { return s.text == back; }))
                  << t.text;
              if (mine == "under ") {
                EXPECT_FALSE(tile->tints.empty()) << "the overlap under is tinted";
              }
            }
        // A piece that is a single tile has no neighbour, so no overlap is asked of it.
        if (of_piece.size() > 1) {
          EXPECT_GE(edges, 1);
        }
        for (const auto& [k, centre] : Crosses(*tile))
          by_number[k].emplace_back(tile, centre);
      }
      // Each number marks one place on two tiles, and the crosses two
      // tiles share lie alike on both: one motion takes all of one's onto
      // the other's.
      std::map<std::pair<const SheetPiece*, const SheetPiece*>, std::vector<int>> shared;
      for (const auto& [k, places] : by_number) {
        // This has to stop the test, since the next line reads the second place. One place would
        // be a cross without a partner, and three would leave open which two tiles meet there.
        ASSERT_EQ(places.size(), 2u) << "cross " << k;
        // Places were added in the order of the piece's tiles, so the earlier tile comes first in
        // each key and two tiles never get a second entry with the pair swapped.
        shared[{places[0].first, places[1].first}].push_back(k);
      }
      EXPECT_FALSE(shared.empty()) << "piece " << number;
      for (const auto& [pair, numbers] : shared) {
        // One cross fixes where a tile goes but not how it is turned. It takes two to work out the
        // motion.
        if (numbers.size() < 2)
          continue;
        const auto at = [&](int k, int side) { return by_number[k][side].second; };
        const Eigen::Vector2d a0 = at(numbers[0], 0), a1 = at(numbers[1], 0);
        const Eigen::Vector2d b0 = at(numbers[0], 1), b1 = at(numbers[1], 1);
        // The turn is the angle between the lines from the first shared cross to the second on
        // either tile. It need not be brought into one full circle, because only its sine and
        // cosine are used.
        const double turn =
            std::atan2((b1 - b0).y(), (b1 - b0).x()) - std::atan2((a1 - a0).y(), (a1 - a0).x());
        Eigen::Matrix2d R;
        R << std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn);
        // The first cross fits by construction, the second shows that the distances agree, and
        // further ones test the whole motion. With a0 = (0, 0), a1 = (10, 0), b0 = (5, 5) and b1 =
        // (5, 15) the turn is 90 degrees, and a1 goes to (0, 10) + (5, 5), which is b1.
        for (int k : numbers)
          EXPECT_LT((R * (at(k, 0) - a0) + b0 - at(k, 1)).norm(), 1e-6) << "cross " << k;
      }
    }
  }
}

// ----------------------------------------------------------------------------
// The overview.

TEST(Overview, ShowsEveryPieceAndItsPageWhereNoPieceLies)
{
  for (const char* line : kTemplates) {
    SCOPED_TRACE(line);
    const Made made = MakeLine(line);
    const Sheets& sheets = made.sheets;
    std::set<int> numbers;
    std::map<int, std::set<size_t>> pages_of;
    for (size_t p = 0; p < sheets.pages.size(); ++p)
      for (const SheetPiece& piece : sheets.pages[p].pieces) {
        numbers.insert(piece.number);
        pages_of[piece.number].insert(p + 1);
      }
    // A page counts as holding the overview if its note has texts. The list must come out empty
    // for a single piece and with one page otherwise.
    std::vector<size_t> with;
    for (size_t p = 0; p < sheets.pages.size(); ++p)
      if (!sheets.pages[p].overview.texts.empty())
        with.push_back(p);
    if (numbers.size() < 2) {
      EXPECT_TRUE(with.empty());
      continue;
    }
    ASSERT_EQ(with.size(), 1u);
    const SheetPage& page = sheets.pages[with[0]];
    // The flag and the page have to agree: the overview is alone exactly when its page has no
    // piece, and then that page is the last.
    EXPECT_EQ(sheets.overview_alone, page.pieces.empty());
    if (sheets.overview_alone) {
      EXPECT_EQ(with[0] + 1, sheets.pages.size());
    }
    const SheetNote& overview = page.overview;
    // Its frame, in the room the band leaves, clear of every piece.
    const Eigen::MatrixX2d& frame = overview.marks.back();
    // The frame is the last mark drawn, and five points are a rectangle with its first corner
    // repeated to close it.
    ASSERT_EQ(frame.rows(), 5);
    const Eigen::Vector2d low = frame.colwise().minCoeff(), high = frame.colwise().maxCoeff();
    const SheetOptions& sheet = made.design.sheet;
    // The margin is the same on the left and at the top, so the smaller of the two coordinates
    // settles both.
    EXPECT_GE(low.minCoeff(), sheet.margin - 1e-9);
    EXPECT_LE(high.x(), sheet.paper_width - sheet.margin + 1e-9);
    EXPECT_LE(high.y(), sheet.paper_height - sheet.margin - TextBand(sheet) + 1e-9);
    // The frame grown by 2.99 mm on each side must stay clear of the pieces. A gap of 3 mm passes,
    // with a hundredth of a mm to spare for rounding.
    const TextBox room = Rectangle(low.x() - 2.99, low.y() - 2.99, high.x() + 2.99, high.y() + 2.99);
    for (const SheetPiece& piece : page.pieces)
      EXPECT_TRUE(Apart(room, piece.cut)) << "piece " << piece.number;
    // What it draws and says lies in its frame, large enough to read.
    for (const Eigen::MatrixX2d& mark : overview.marks)
      for (Eigen::Index i = 0; i < mark.rows(); ++i) {
        EXPECT_GE(mark(i, 0), low.x() - 1e-9);
        EXPECT_LE(mark(i, 0), high.x() + 1e-9);
        EXPECT_GE(mark(i, 1), low.y() - 1e-9);
        EXPECT_LE(mark(i, 1), high.y() + 1e-9);
      }
    // A multiset keeps repeats, so a count of 1 below means that a piece's number is written
    // exactly once.
    std::multiset<std::string> said;
    // The texts are joined so that a phrase can be sought without knowing which line it is on. The
    // page numbers are sought with the colon after them, or page 1 would be found in page 10.
    std::string all;
    for (const SheetText& t : overview.texts) {
      EXPECT_GE(t.size, kEightPoints);
      const TextBox box = BoxOf(t, 0);
      EXPECT_GE(box.col(0).minCoeff(), low.x());
      EXPECT_LE(box.col(0).maxCoeff(), high.x());
      said.insert(t.text);
      all += t.text;
    }
    for (int number : numbers)
      EXPECT_EQ(said.count(std::to_string(number)), 1u) << "piece " << number;
    EXPECT_NE(all.find("in order, 1 to " + std::to_string(numbers.size())), std::string::npos) << all;
    // Which page each piece lies on.
    for (size_t p = 0; p < sheets.pages.size(); ++p)
      EXPECT_EQ(all.find("page\xC2\xA0" + std::to_string(p + 1) + ": ") != std::string::npos,
                !sheets.pages[p].pieces.empty())
          << all;
  }
}

TEST(Overview, IsLeftOutWhenAskedAndForOnePiece)
{
  for (const char* line : {"30 20 8 30 cone.pdf -glue=5 -nooverview", "100 100 40 60 c.svg -nooverview",
                           "18 9 5 45 one.pdf", "30 20 8 30 e.dxf -equidistant -nooverview"}) {
    SCOPED_TRACE(line);
    const Made made = MakeLine(line);
    ASSERT_FALSE(made.sheets.pages.empty());
    EXPECT_FALSE(made.sheets.overview_alone);
    for (const SheetPage& page : made.sheets.pages) {
      EXPECT_TRUE(page.overview.texts.empty());
      EXPECT_TRUE(page.overview.marks.empty());
      EXPECT_FALSE(page.pieces.empty());
    }
  }
  // One piece, tiled or not, is no template of pieces to join.
  const Made one = MakeLine("18 9 5 45 one.pdf");
  // A set of piece numbers counts a piece once however many tiles it is cut into.
  std::set<int> numbers;
  for (const SheetPage& page : one.sheets.pages)
    for (const SheetPiece& piece : page.pieces)
      numbers.insert(piece.number);
  EXPECT_EQ(numbers.size(), 1u);
}

TEST(Overview, TakesAPageOfItsOwnWhenNoPageHasTheRoom)
{
  // The pieces of one page, and then a page filled edge to edge: the
  // overview, with no room on either, goes after them, and every page
  // counts it.
  Made made = MakeLine("30 20 8 30 cone.pdf -glue=5 -nooverview");
  Sheets sheets = made.sheets;
  ASSERT_EQ(sheets.pages.size(), 1u);
  SheetOptions options = made.design.sheet;
  // The test calls AddOverview directly, so it has to put the design line into the options by
  // hand.
  options.design = DesignLine(made.design);
  SheetPage full;
  SheetPiece block;
  // A number of its own makes this a second piece, for a template of one piece gets no overview.
  block.number = 2;
  // The block measures 190 x 261 mm. It is given no texts, so the page number looked for on this
  // page below can come from AddOverview alone.
  block.cut = (Eigen::MatrixX2d(4, 2) << 10, 10, 200, 10, 200, 271, 10, 271).finished();
  full.pieces.push_back(block);
  sheets.pages[0].pieces.front().cut =
      (Eigen::MatrixX2d(4, 2) << 10, 10, 200, 10, 200, 271, 10, 271).finished();
  // Every piece but the first goes, and that one now has the same large outline, so this page has
  // no free room either.
  sheets.pages[0].pieces.resize(1);
  sheets.pages.push_back(full);
  AddOverview(made.strip.Vuv, made.strip.outline, options, sheets);
  ASSERT_EQ(sheets.pages.size(), 3u);
  EXPECT_TRUE(sheets.overview_alone);
  EXPECT_TRUE(sheets.pages[2].pieces.empty());
  EXPECT_FALSE(sheets.pages[2].overview.texts.empty());
  // The first page was laid out as one of one, so finding "of 3" on it shows that the earlier
  // pages are written again when the overview adds a page.
  for (size_t p = 0; p < 3; ++p) {
    const std::vector<SheetText>& texts = sheets.pages[p].texts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const SheetText& t) {
      return t.text == "page " + std::to_string(p + 1) + " of 3";
    })) << p;
    EXPECT_TRUE(sheets.pages[p].overview.texts.empty() == (p < 2));
  }
}

// ----------------------------------------------------------------------------
// Options checked once.

// Whatever the check lets through the layout takes: these stopped the
// program before (SIGABRT, the check and the layout disagreeing on the
// band's height); now each is either written or refused in one line.
TEST(OptionsChecked, AsTheLayoutWillUseThem)
{
  const std::string long_name = std::string(3000, 'x') + ".pdf";
  // The cases lie close on either side of the least height. A margin of 82 on 210 mm leaves 210 -
  // 164 = 46 mm and passes, while 84 leaves 42 and is refused. With no margin 45 mm is refused,
  // but 46 and 47 pass. A name of 3000 characters is no ground for refusal.
  const struct {
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {{"18", "9", "5", "45", "a.pdf", "-paper=100x45", "-margin=0"}, true},
      {{"18", "9", "5", "45", "a.pdf", "-paper=297x210", "-margin=84"}, true},
      {{"18", "9", "5", "45", "a.pdf", "-paper=297x210", "-margin=82"}, false},
      {{"18", "9", "5", "45", long_name}, false},
      {{"18", "9", "5", "45", "a.pdf", "-paper=120x47", "-margin=0"}, false},
      {{"18", "9", "5", "45", "a.pdf", "-paper=81x46", "-margin=0"}, false},
      // Seed 1513 found it: a tile a millionth of a mm taller than the
      // page's room, which Clipper's grid had rounded its corner to.
      {{"18.84955592153876", "9.42477796076938", "5", "45", "x.svg",
        "-paper=198.90109103175362x72.651236203522998", "-margin=13.141968845501047"},
       false},
  };
  for (const auto& c : cases) {
    std::string line;
    // The options start at place 5. The file name is cut to 20 characters in the trace, so that
    // the long one does not flood a failure's output.
    for (size_t k = 5; k < c.args.size(); ++k)
      line += c.args[k] + " ";
    SCOPED_TRACE(line + c.args[4].substr(0, 20));
    const Made made = Make(c.args);
    EXPECT_EQ(made.run.refused, c.refused);
    if (c.refused) {
      ASSERT_EQ(made.run.lines.size(), 1u);
      // The message has to begin with an option, whose dash follows the tag. A refused run has no
      // pages, so the page check below is skipped.
      EXPECT_EQ(made.run.lines[0].rfind("[ERROR] -", 0), 0u) << made.run.lines[0];
      continue;
    }
    EXPECT_FALSE(made.sheets.pages.empty());
  }
}

TEST(OptionsChecked, AKeyInTheWindowMakesThePagesOfTheFacts)
{
  const Made made = Make({"18", "9", "5", "45", "a.pdf", "-paper=120x47", "-margin=0"});
  ASSERT_FALSE(made.run.refused);
  Design design = made.design;
  // The paper is close to the smallest that passes, and each step changes the cone's shape. The
  // strip is made anew every time because it depends on the design.
  for (int press = 0; press < 3; ++press) {
    StepCutAngle(design, true);
    const DesignFacts facts = MakeDesignFacts(design, MakeStrip(design));
    EXPECT_EQ(facts.problem, "");
    EXPECT_FALSE(facts.sheets.pages.empty());
  }
  // The panel's paper field checks as the command line does.
  std::string message;
  SetPaper(design, "100x45", 0, message);
  EXPECT_NE(message, "");
  // The same string is passed again on purpose: a paper that is accepted has to clear the message
  // the refused one left.
  SetPaper(design, "120x47", 0, message);
  EXPECT_EQ(message, "");
  EXPECT_FALSE(MakeDesignFacts(design, MakeStrip(design)).sheets.pages.empty());
}

TEST(OptionsChecked, NoPaperThatPassesStopsTheLayout)
{
  // A fixed seed lets a failure be repeated. The generator's numbers are set by the C++ standard
  // but the distribution's method is not, so another standard library may draw other papers.
  const unsigned seed = 1513;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> side(50, 320), share(0, 1);
  Design design;
  design.path = std::string(180, 'z') + ".svg";
  // The trials change the sheet's options only, never the cone, so one strip serves them all.
  const Strip strip = MakeStrip(design);
  int passed = 0;
  for (int trial = 0; trial < 150; ++trial) {
    design.sheet.paper_width = side(random);
    design.sheet.paper_height = side(random);
    // The product of two shares leans towards small margins, which leave more papers usable.
    // Shares of 0.5 and 0.5 on a height of 200 mm give 0.25 * 200 / 2 = 25 mm.
    design.sheet.margin = share(random) * share(random) * design.sheet.paper_height / 2;
    // About half the trials have no flaps, and the others have flaps of less than 12 mm.
    design.sheet.glue = share(random) < 0.5 ? 0 : 12 * share(random);
    if (SheetOptionsProblem(design.sheet))
      continue;
    ++passed;
    // A new object for each trial, so that pages from an earlier one cannot satisfy the check.
    Sheets sheets;
    MakeDesignSheets(design, strip, sheets);
    EXPECT_FALSE(sheets.pages.empty()) << design.sheet.paper_width << "x" << design.sheet.paper_height;
  }
  // If nearly every paper were refused the loop would prove little, so more than 30 of the 150
  // have to reach the layout.
  EXPECT_GT(passed, 30);
}

} // namespace
