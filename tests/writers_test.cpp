// The template files of the sheets, each read back by a real parser or
// renderer of its format.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>
#include <expat.h>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DxfWriter.h"
#include "PdfPrintScaling.h"
#include "PdfWriter.h"
#include "Pi.h"
#include "SheetStyle.h"
#include "Strip.h"
#include "SvgWriter.h"
#include "Template.h"
#include "text_files.h"

namespace {

Eigen::MatrixX2d Points(std::initializer_list<std::pair<double, double>> points)
{
  Eigen::MatrixX2d m(static_cast<Eigen::Index>(points.size()), 2);
  Eigen::Index i = 0;
  for (const auto& p : points) {
    m(i, 0) = p.first;
    m(i, 1) = p.second;
    ++i;
  }
  return m;
}

SheetText Text(double x, double y, double size, double angle, const std::string& text)
{
  SheetText t;
  t.at = Eigen::Vector2d(x, y);
  t.size = size;
  t.angle = angle;
  t.text = text;
  return t;
}

// Two pages as a packer could lay them out on paper of `width` x `height` mm
// (at least 150 x 150): three pieces, the second page's turned, each with
// folds, marks and numbers, and the page's own check line and texts. The
// cut outlines reach farthest out: nothing else lies outside them but the
// page texts, which stay within [20, 140] mm across and [15, 140] mm down.
Sheets TwoPages(double width, double height)
{
  Sheets sheets;
  sheets.page_width = width;
  sheets.page_height = height;
  sheets.pieces = 3;
  SheetPage first, second;

  SheetPiece a;
  a.number = 1;
  a.cut = Points({{12.5, 10}, {80.25, 10}, {90.125, 30.5}, {80.25, 51}, {12.5, 51}});
  a.folds = {Points({{20, 10}, {20, 51}})};
  a.marks = {Points({{80.25, 20}, {85, 20}}), Points({{60, 45}, {62, 47}, {64, 45}})};
  a.texts = {Text(40, 30, 4, 0, "1")};
  first.pieces.push_back(a);

  SheetPiece b;
  b.number = 2;
  b.cut = Points({{15, 60}, {140, 60}, {140, 110.3333}, {15, 110.3333}});
  b.folds = {Points({{15, 65}, {140, 65}}), Points({{15, 105}, {140, 105}})};
  b.marks = {Points({{100, 70}, {100, 75}})};
  b.texts = {Text(60, 90, 4, 0, "2"), Text(120, 80, 2.5, 0, "1-2")};
  first.pieces.push_back(b);
  first.marks = {Points({{30, 130}, {80, 130}})};
  first.texts = {Text(30, 127, 2.5, 0, "50 mm"), Text(20, 140, 2.5, 0, "page 1 of 2"),
                 Text(90, 140, 2.5, 0, "A<B & \"C\" 'd'")};
  sheets.pages.push_back(first);

  SheetPiece c;
  c.number = 3;
  c.cut = Points({{20, 20}, {60, 18}, {70, 120}, {30, 125.5}, {25, 70}});
  c.folds = {Points({{25, 22}, {65, 20}})};
  c.marks = {Points({{40, 60}, {45, 62}})};
  c.texts = {Text(45, 50, 4, 90, "3"), Text(35, 100, 2.5, -30, "2-3")};
  second.pieces.push_back(c);
  second.marks = {Points({{80, 130}, {130, 130}})};
  second.texts = {Text(80, 127, 2.5, 0, "50 mm"), Text(80, 140, 2.5, 0, "page 2 of 2")};
  sheets.pages.push_back(second);
  return sheets;
}

// ----------------------------------------------------------------------------
// SVG, read back with expat.

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<std::unique_ptr<Element>> children;
  Element* parent = nullptr;

  std::string Attribute(const std::string& key) const
  {
    const auto found = attributes.find(key);
    return found == attributes.end() ? "" : found->second;
  }
  std::vector<const Element*> Children(const std::string& tag) const
  {
    std::vector<const Element*> found;
    for (const auto& child : children)
      if (child->name == tag)
        found.push_back(child.get());
    return found;
  }
  // Every element below this one named `tag`, in document order.
  void Descendants(const std::string& tag, std::vector<const Element*>& found) const
  {
    for (const auto& child : children) {
      if (child->name == tag)
        found.push_back(child.get());
      child->Descendants(tag, found);
    }
  }
};

struct ParseState {
  Element root;
  Element* current = &root;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
  auto* state = static_cast<ParseState*>(data);
  auto element = std::make_unique<Element>();
  element->name = name;
  element->parent = state->current;
  for (int i = 0; attributes[i]; i += 2)
    element->attributes[attributes[i]] = attributes[i + 1];
  Element* raw = element.get();
  state->current->children.push_back(std::move(element));
  state->current = raw;
}

void XMLCALL EndElement(void* data, const XML_Char*)
{
  auto* state = static_cast<ParseState*>(data);
  state->current = state->current->parent;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length)
{
  static_cast<ParseState*>(data)->current->text.append(text, static_cast<size_t>(length));
}

// Parses `svg` with namespaces resolved, names written "uri|local"; returns
// the document's root element, or fails the test.
std::unique_ptr<ParseState> ParseXml(const std::string& svg)
{
  auto state = std::make_unique<ParseState>();
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  XML_SetUserData(parser, state.get());
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(parser, CharacterData);
  const XML_Status status = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1);
  EXPECT_EQ(status, XML_STATUS_OK) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                                   << XML_GetCurrentLineNumber(parser);
  XML_ParserFree(parser);
  return state;
}

const std::string svg_ns = "http://www.w3.org/2000/svg|";
const std::string inkscape_ns = "http://www.inkscape.org/namespaces/inkscape|";

std::string Svg(const Sheets& sheets)
{
  std::string content;
  WriteSvgSheets(sheets, content);
  return content;
}

// The numbers of `text`, split at spaces, commas and the letters of path data.
std::vector<double> Numbers(const std::string& text)
{
  std::string spaced;
  for (const char c : text)
    spaced += std::isalpha(static_cast<unsigned char>(c)) || c == ',' || c == '(' || c == ')' ? ' ' : c;
  std::istringstream in(spaced);
  in.imbue(std::locale::classic());
  std::vector<double> numbers;
  for (double x; in >> x;)
    numbers.push_back(x);
  EXPECT_TRUE(in.eof()) << "not a number in \"" << text << "\"";
  return numbers;
}

// The points of path data `d` that draws one polyline: one M, then L.
Eigen::MatrixX2d PathPoints(const std::string& d)
{
  EXPECT_EQ(d.rfind("M ", 0), 0u) << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 1) << d;
  const std::vector<double> numbers = Numbers(d);
  EXPECT_EQ(numbers.size() % 2, 0u) << d;
  Eigen::MatrixX2d points(static_cast<Eigen::Index>(numbers.size() / 2), 2);
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
    points(static_cast<Eigen::Index>(i / 2), 0) = numbers[i];
    points(static_cast<Eigen::Index>(i / 2), 1) = numbers[i + 1];
  }
  return points;
}

// Whether `got` holds the points of `want` to the thousandth of a mm the
// files keep.
void ExpectSamePoints(const Eigen::MatrixX2d& got, const Eigen::MatrixX2d& want, const std::string& what)
{
  ASSERT_EQ(got.rows(), want.rows()) << what;
  EXPECT_LE((got - want).cwiseAbs().maxCoeff(), 0.0005 + 1e-9) << what << "\n" << got << "\nwant\n" << want;
}

const Element& SvgRoot(const ParseState& state)
{
  EXPECT_EQ(state.root.children.size(), 1u);
  const Element& svg = *state.root.children.at(0);
  EXPECT_EQ(svg.name, svg_ns + "svg");
  return svg;
}

// The group of page `n` (from 1) and its layer named `layer`.
const Element* Layer(const Element& page, const std::string& layer, size_t n)
{
  const auto groups = page.Children(svg_ns + "g");
  for (const Element* group : groups)
    if (group->Attribute("id") == layer + "-" + std::to_string(n))
      return group;
  ADD_FAILURE() << "no " << layer << " layer on page " << n;
  return nullptr;
}

TEST(SvgSheets, DrawingIsAtTrueSizeInMillimetres)
{
  const struct {
    double width, height;
    size_t pages;
    const char *svg_width, *svg_height, *view_box;
  } cases[] = {
      {210, 297, 2, "430mm", "297mm", "0 0 430 297"},
      {210, 297, 1, "210mm", "297mm", "0 0 210 297"},
      {300.5, 200.25, 2, "611mm", "200.25mm", "0 0 611 200.25"},
  };
  for (const auto& c : cases) {
    Sheets sheets = TwoPages(c.width, c.height);
    sheets.pages.resize(c.pages);
    const auto state = ParseXml(Svg(sheets));
    const Element& svg = SvgRoot(*state);
    EXPECT_EQ(svg.Attribute("width"), c.svg_width);
    EXPECT_EQ(svg.Attribute("height"), c.svg_height);
    EXPECT_EQ(svg.Attribute("viewBox"), c.view_box);
  }
}

TEST(SvgSheets, PagesStandSideBySideEachAGroupOfItsLayers)
{
  const Sheets sheets = TwoPages(210, 297);
  const auto state = ParseXml(Svg(sheets));
  const auto pages = SvgRoot(*state).Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  const char* transforms[] = {"translate(0,0)", "translate(220,0)"};
  for (size_t i = 0; i < 2; ++i) {
    const size_t n = i + 1;
    SCOPED_TRACE("page " + std::to_string(n));
    EXPECT_EQ(pages[i]->Attribute("id"), "page-" + std::to_string(n));
    EXPECT_EQ(pages[i]->Attribute("transform"), transforms[i]);
    // Tints under everything; the cut apart from what is scored (folds),
    // drawn (marks) and what belongs to no piece (notes).
    const std::vector<std::string> layers = {"tint", "cut", "fold", "marks", "notes"};
    ASSERT_EQ(pages[i]->children.size(), layers.size());
    for (size_t k = 0; k < layers.size(); ++k) {
      const Element& group = *pages[i]->children[k];
      EXPECT_EQ(group.Attribute("id"), layers[k] + "-" + std::to_string(n));
      EXPECT_EQ(group.Attribute(inkscape_ns + "groupmode"), "layer");
      EXPECT_EQ(group.Attribute(inkscape_ns + "label"), layers[k] + " page " + std::to_string(n));
    }
  }
}

TEST(SvgSheets, EachPieceIsOneClosedBlackPathOfItsOutline)
{
  const Sheets sheets = TwoPages(210, 297);
  const auto state = ParseXml(Svg(sheets));
  const auto pages = SvgRoot(*state).Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Element* cut = Layer(*pages[i], "cut", i + 1);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Attribute("stroke"), "#000000");
    EXPECT_EQ(cut->Attribute("fill"), "none");
    EXPECT_EQ(cut->Attribute("stroke-width"), "0.1");
    ASSERT_EQ(cut->children.size(), sheets.pages[i].pieces.size());
    for (size_t k = 0; k < cut->children.size(); ++k) {
      const Element& path = *cut->children[k];
      ASSERT_EQ(path.name, svg_ns + "path");
      const std::string d = path.Attribute("d");
      ASSERT_GE(d.size(), 2u);
      EXPECT_EQ(d.substr(d.size() - 2), " Z") << d;
      EXPECT_EQ(std::count(d.begin(), d.end(), 'Z'), 1) << d;
      EXPECT_EQ(path.Attribute("stroke-dasharray"), "") << "cut lines are solid";
      ExpectSamePoints(PathPoints(d), sheets.pages[i].pieces[k].cut, "piece " + std::to_string(k));
    }
  }
}

// The texts of `layer`, in the one group that sets their style.
std::vector<const Element*> LayerTexts(const Element& layer)
{
  std::vector<const Element*> found;
  layer.Descendants(svg_ns + "text", found);
  for (const Element* text : found) {
    EXPECT_EQ(text->parent->Attribute("fill"), "#0060c0");
    EXPECT_EQ(text->parent->Attribute("font-family"), "sans-serif");
  }
  return found;
}

void ExpectSameTexts(const std::vector<const Element*>& found, const std::vector<SheetText>& texts)
{
  ASSERT_EQ(found.size(), texts.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    const Element& text = *found[k];
    EXPECT_EQ(text.text, texts[k].text);
    const std::vector<double> at = Numbers(text.Attribute("x") + " " + text.Attribute("y"));
    EXPECT_EQ(at, (std::vector<double>{texts[k].at.x(), texts[k].at.y()}));
    EXPECT_EQ(Numbers(text.Attribute("font-size")), std::vector<double>{texts[k].size});
    if (texts[k].angle == 0)
      EXPECT_EQ(text.Attribute("transform"), "");
    else
      EXPECT_EQ(Numbers(text.Attribute("transform")),
                (std::vector<double>{texts[k].angle, texts[k].at.x(), texts[k].at.y()}))
          << text.Attribute("transform");
  }
}

TEST(SvgSheets, FoldsMarksTextsAndTheFrameLieInTheirLayers)
{
  const Sheets sheets = TwoPages(210, 297);
  const auto state = ParseXml(Svg(sheets));
  const auto pages = SvgRoot(*state).Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const SheetPage& page = sheets.pages[i];
    const Element* fold = Layer(*pages[i], "fold", i + 1);
    const Element* marks = Layer(*pages[i], "marks", i + 1);
    const Element* notes = Layer(*pages[i], "notes", i + 1);
    ASSERT_TRUE(fold && marks && notes);
    EXPECT_EQ(fold->Attribute("stroke"), "#808080");
    EXPECT_EQ(fold->Attribute("stroke-dasharray"), "2 1");
    EXPECT_EQ(marks->Attribute("stroke"), "#0060c0");
    EXPECT_EQ(notes->Attribute("stroke"), "#0060c0");

    // Each piece's folds and marks, with the piece they belong to.
    std::vector<std::pair<Eigen::MatrixX2d, int>> folds, lines;
    std::vector<SheetText> texts;
    std::vector<int> text_pieces;
    for (const SheetPiece& piece : page.pieces) {
      for (const auto& line : piece.folds)
        folds.emplace_back(line, piece.number);
      for (const auto& line : piece.marks)
        lines.emplace_back(line, piece.number);
      texts.insert(texts.end(), piece.texts.begin(), piece.texts.end());
      text_pieces.resize(texts.size(), piece.number);
    }
    const auto fold_paths = fold->Children(svg_ns + "path");
    ASSERT_EQ(fold_paths.size(), folds.size());
    for (size_t k = 0; k < folds.size(); ++k) {
      EXPECT_EQ(fold_paths[k]->Attribute("d").find('Z'), std::string::npos) << "folds are open";
      ExpectSamePoints(PathPoints(fold_paths[k]->Attribute("d")), folds[k].first,
                       "fold " + std::to_string(k));
      EXPECT_EQ(fold_paths[k]->Attribute("data-piece"), std::to_string(folds[k].second));
    }
    const auto mark_paths = marks->Children(svg_ns + "path");
    ASSERT_EQ(mark_paths.size(), lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(mark_paths[k]->Attribute("stroke-dasharray"), "");
      ExpectSamePoints(PathPoints(mark_paths[k]->Attribute("d")), lines[k].first,
                       "mark " + std::to_string(k));
      EXPECT_EQ(mark_paths[k]->Attribute("data-piece"), std::to_string(lines[k].second));
    }
    const std::vector<const Element*> piece_texts = LayerTexts(*marks);
    ExpectSameTexts(piece_texts, texts);
    for (size_t k = 0; k < piece_texts.size() && k < text_pieces.size(); ++k)
      EXPECT_EQ(piece_texts[k]->Attribute("data-piece"), std::to_string(text_pieces[k]));

    // The page's own: its frame, check line and texts, of no piece.
    const auto frames = notes->Children(svg_ns + "rect");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Numbers(frames[0]->Attribute("x") + " " + frames[0]->Attribute("y") + " " +
                      frames[0]->Attribute("width") + " " + frames[0]->Attribute("height")),
              (std::vector<double>{0, 0, 210, 297}));
    const auto page_paths = notes->Children(svg_ns + "path");
    ASSERT_EQ(page_paths.size(), page.marks.size());
    for (size_t k = 0; k < page.marks.size(); ++k)
      ExpectSamePoints(PathPoints(page_paths[k]->Attribute("d")), page.marks[k], "page mark");
    ExpectSameTexts(LayerTexts(*notes), page.texts);
  }
}

// TwoPages with what a real template adds: tints on a piece, a tile, a
// legend on the first page and an overview on the second.
Sheets Annotated()
{
  Sheets sheets = TwoPages(210, 297);
  sheets.pages[0].pieces[1].tints = {Points({{15, 60}, {140, 60}, {140, 65}, {15, 65}}),
                                     Points({{15, 105}, {140, 105}, {140, 110.3333}, {15, 110.3333}})};
  sheets.pages[1].pieces[0].tile = "B2";
  sheets.pages[1].pieces[0].tints = {Points({{20, 20}, {60, 18}, {62, 28}, {21, 30}})};
  SheetNote& legend = sheets.pages[0].legend;
  legend.solid = {Points({{20, 150}, {25, 150}})};
  legend.folds = {Points({{35, 150}, {40, 150}})};
  legend.tints = {Points({{50, 149}, {55, 149}, {55, 151}, {50, 151}})};
  legend.texts = {Text(26, 151, 2.9, 0, "cut"), Text(41, 151, 2.9, 0, "fold"), Text(56, 151, 2.9, 0, "glue")};
  SheetNote& overview = sheets.pages[1].overview;
  overview.marks = {Points({{100, 20}, {180, 20}, {180, 60}, {100, 60}, {100, 20}}),
                    Points({{110, 40}, {170, 45}})};
  overview.texts = {Text(102, 25, 2.9, 0, "Overview"), Text(120, 38, 2.9, 0, "1")};
  return sheets;
}

TEST(SvgSheets, EachCutPathIsNamedForItsPieceAndTile)
{
  const Sheets sheets = Annotated();
  const auto state = ParseXml(Svg(sheets));
  const auto pages = SvgRoot(*state).Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> ids;
  for (size_t i = 0; i < 2; ++i) {
    const Element* cut = Layer(*pages[i], "cut", i + 1);
    ASSERT_NE(cut, nullptr);
    for (const auto& path : cut->children) {
      ids.push_back(path->Attribute("id"));
      EXPECT_EQ(path->Attribute("data-piece"), ids.back().substr(6, 1));
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"piece-1", "piece-2", "piece-3-B2"}));
}

TEST(SvgSheets, TintsLieUnderEverythingFilledAndUncut)
{
  const Sheets sheets = Annotated();
  const auto state = ParseXml(Svg(sheets));
  const auto pages = SvgRoot(*state).Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Element* tint = Layer(*pages[i], "tint", i + 1);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(pages[i]->children[0].get(), tint) << "drawn first";
    EXPECT_EQ(tint->Attribute("fill"), "#dedede");
    EXPECT_EQ(tint->Attribute("stroke"), "none");
    std::vector<std::pair<Eigen::MatrixX2d, int>> want;
    for (const SheetPiece& piece : sheets.pages[i].pieces)
      for (const auto& polygon : piece.tints)
        want.emplace_back(polygon, piece.number);
    const auto paths = tint->Children(svg_ns + "path");
    ASSERT_EQ(paths.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      const std::string d = paths[k]->Attribute("d");
      EXPECT_EQ(d.substr(d.size() - 2), " Z");
      ExpectSamePoints(PathPoints(d), want[k].first, "tint");
      EXPECT_EQ(paths[k]->Attribute("data-piece"), std::to_string(want[k].second));
    }
  }
}

TEST(SvgSheets, TheLegendAndTheOverviewBelongToNoPieceAndAreNeverCut)
{
  const Sheets sheets = Annotated();
  const auto state = ParseXml(Svg(sheets));
  const Element& svg = SvgRoot(*state);
  const auto pages = svg.Children(svg_ns + "g");
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const SheetPage& page = sheets.pages[i];
    const Element* notes = Layer(*pages[i], "notes", i + 1);
    ASSERT_NE(notes, nullptr);
    // The page's check line first, then each note's tints, cut-like lines,
    // folds and marks, each drawn as what it stands for.
    std::vector<std::pair<Eigen::MatrixX2d, std::string>> want;
    for (const auto& line : page.marks)
      want.emplace_back(line, "");
    for (const SheetNote* note : {&page.legend, &page.overview}) {
      for (const auto& line : note->tints)
        want.emplace_back(line, "tint");
      for (const auto& line : note->solid)
        want.emplace_back(line, "#000000");
      for (const auto& line : note->folds)
        want.emplace_back(line, "#808080");
      for (const auto& line : note->marks)
        want.emplace_back(line, "");
    }
    const auto paths = notes->Children(svg_ns + "path");
    ASSERT_EQ(paths.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      std::string d = paths[k]->Attribute("d");
      if (want[k].second == "tint") {
        EXPECT_EQ(paths[k]->Attribute("fill"), "#dedede");
        EXPECT_EQ(paths[k]->Attribute("stroke"), "none");
        d = d.substr(0, d.size() - 2);
      } else {
        EXPECT_EQ(paths[k]->Attribute("stroke"), want[k].second);
        EXPECT_EQ(paths[k]->Attribute("stroke-dasharray").empty(), want[k].second != "#808080");
      }
      ExpectSamePoints(PathPoints(d), want[k].first, "note line " + std::to_string(k));
    }
    std::vector<SheetText> texts = page.texts;
    for (const SheetNote* note : {&page.legend, &page.overview})
      texts.insert(texts.end(), note->texts.begin(), note->texts.end());
    ExpectSameTexts(LayerTexts(*notes), texts);
  }
  // Nothing of the page's own names a piece; everything of a piece does.
  for (size_t i = 0; i < 2; ++i) {
    for (const std::string layer : {"tint", "cut", "fold", "marks", "notes"}) {
      const Element* group = Layer(*pages[i], layer, i + 1);
      ASSERT_NE(group, nullptr);
      std::vector<const Element*> drawn;
      for (const char* tag : {"path", "text", "rect"})
        group->Descendants(svg_ns + tag, drawn);
      for (const Element* element : drawn)
        EXPECT_EQ(element->Attribute("data-piece").empty(), layer == "notes") << layer;
    }
  }
}

TEST(SvgSheets, NumbersKeepAThousandthOfAMillimetreInTheCLocalesForm)
{
  const struct {
    double value;
    const char* written;
  } cases[] = {
      {12.34567, "12.346"}, {0.0004, "0"}, {-0.0004, "0"}, {1234.5, "1234.5"}, {-7.25, "-7.25"}, {3, "3"},
  };
  // A locale that writes decimal commas and groups thousands, as a user's may.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  for (const auto& c : cases) {
    Sheets sheets = TwoPages(210, 297);
    sheets.pages.resize(1);
    sheets.pages[0].texts = {Text(c.value, 5, 2.5, 0, "x")};
    const auto state = ParseXml(Svg(sheets));
    std::vector<const Element*> texts;
    SvgRoot(*state).Descendants(svg_ns + "text", texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()->Attribute("x"), c.written) << c.value;
  }
  std::locale::global(previous);
}

TEST(SvgSheets, ControlCharactersInTextsBecomeSpaces)
{
  Sheets sheets = TwoPages(210, 297);
  sheets.pages[0].texts[2].text = "one\ntwo\tthree & four";
  const auto state = ParseXml(Svg(sheets));
  std::vector<const Element*> texts;
  SvgRoot(*state).Descendants(svg_ns + "text", texts);
  std::vector<std::string> seen;
  for (const Element* text : texts)
    seen.push_back(text->text);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "one two three & four"), seen.end());
}

// ----------------------------------------------------------------------------
// PDF and PostScript, drawn by Ghostscript.

constexpr double mm_per_point = 25.4 / 72;

// Runs Ghostscript on `file` with `arguments`; returns what it printed on
// stderr, where the bbox device reports.
std::string RunGhostscript(const std::string& arguments, const std::string& file, const std::string& errors)
{
  const std::string command = std::string(GHOSTSCRIPT) + " -q -dBATCH -dNOPAUSE -dSAFER " + arguments + " '" +
                              file + "' 2>'" + errors + "' </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadFile(errors);
  return ReadFile(errors);
}

struct Box {
  double left, top, right, bottom; // mm on the page, y down
};

// The pages' boxes of ink as the bbox device measures them, in page mm.
std::vector<Box> InkBoxes(const std::string& gs_output, double page_height)
{
  std::vector<Box> boxes;
  for (const std::string& line : Lines(gs_output)) {
    if (line.rfind("%%HiResBoundingBox:", 0) != 0)
      continue;
    const std::vector<double> n = Numbers(line.substr(line.find(':') + 1));
    EXPECT_EQ(n.size(), 4u) << line;
    if (n.size() == 4)
      boxes.push_back({n[0] * mm_per_point, page_height - n[3] * mm_per_point, n[2] * mm_per_point,
                       page_height - n[1] * mm_per_point});
  }
  return boxes;
}

void Include(Box& box, double x, double y)
{
  box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
}

// The box of every line `page` draws, and a box no smaller that also holds
// its texts, however they turn (0.6 size per character and a size of height
// around where each starts).
void ExpectedInk(const SheetPage& page, Box& lines, Box& everything)
{
  const double big = 1e9;
  lines = {big, big, -big, -big};
  auto add = [&](const Eigen::MatrixX2d& points) {
    for (Eigen::Index i = 0; i < points.rows(); ++i)
      Include(lines, points(i, 0), points(i, 1));
  };
  std::vector<SheetText> texts = page.texts;
  for (const SheetPiece& piece : page.pieces) {
    add(piece.cut);
    for (const auto& line : piece.folds)
      add(line);
    for (const auto& line : piece.marks)
      add(line);
    texts.insert(texts.end(), piece.texts.begin(), piece.texts.end());
  }
  for (const auto& line : page.marks)
    add(line);
  everything = lines;
  for (const SheetText& text : texts) {
    const double reach = text.size * (0.6 * static_cast<double>(text.text.size()) + 1);
    Include(everything, text.at.x() - reach, text.at.y() - reach);
    Include(everything, text.at.x() + reach, text.at.y() + reach);
  }
}

// One page rendered in colour, 10 pixels to the mm.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;

  // The darkest of the red, green and blue values within a pixel of the
  // point (x, y) mm, and that pixel's colour.
  sheet_style::Colour Darkest(double x, double y) const
  {
    sheet_style::Colour darkest = {255, 255, 255};
    const int cx = static_cast<int>(x * 10), cy = static_cast<int>(y * 10);
    for (int py = std::max(cy - 1, 0); py <= std::min(cy + 1, height - 1); ++py)
      for (int px = std::max(cx - 1, 0); px <= std::min(cx + 1, width - 1); ++px) {
        const size_t at =
            3 * (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px));
        const sheet_style::Colour c = {static_cast<unsigned char>(rgb[at]),
                                       static_cast<unsigned char>(rgb[at + 1]),
                                       static_cast<unsigned char>(rgb[at + 2])};
        if (c.red + c.green + c.blue < darkest.red + darkest.green + darkest.blue)
          darkest = c;
      }
    return darkest;
  }
};

// Reads a binary PPM as Ghostscript's ppmraw device writes it.
Picture ReadPpm(const std::string& path)
{
  const std::string data = ReadFile(path);
  Picture picture;
  std::istringstream in(data);
  std::string magic;
  in >> magic;
  EXPECT_EQ(magic, "P6") << path;
  std::vector<int> header;
  while (header.size() < 3 && in) {
    in >> std::ws;
    if (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    int value = 0;
    in >> value;
    header.push_back(value);
  }
  in.get(); // the one white space before the pixels
  EXPECT_EQ(header.size(), 3u);
  if (header.size() != 3)
    return picture;
  picture.width = header[0];
  picture.height = header[1];
  const auto start = static_cast<size_t>(in.tellg());
  picture.rgb = data.substr(start);
  EXPECT_EQ(picture.rgb.size(), 3 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  return picture;
}

using CairoWriter = bool (*)(const Sheets&, std::string&, std::string&);

struct PrintFormat {
  const char* name;
  CairoWriter write;
  const char* file;
  double rounding; // mm the paper may grow by: PostScript rounds it up to whole points
};

const PrintFormat print_formats[] = {
    {"PDF", WritePdfSheets, "sheets.pdf", 0},
    {"PostScript", WritePostScriptSheets, "sheets.ps", mm_per_point},
};

const struct {
  double width, height;
} papers[] = {{210, 297}, {148, 210}, {300, 200}};

class PrintedSheets : public TempFolderTest {
protected:
  // Writes `sheets` in `format` to a file of the test's folder; returns its path.
  std::string Write(const PrintFormat& format, const Sheets& sheets)
  {
    std::string content = "left over", error;
    EXPECT_TRUE(format.write(sheets, content, error)) << format.name << ": " << error;
    EXPECT_EQ(error, "");
    const std::string path = Path(format.file);
    WriteFile(path, content);
    return path;
  }
};

TEST_F(PrintedSheets, GhostscriptDrawsOnePagePerSheetWithInkWhereThePiecesAre)
{
  for (const PrintFormat& format : print_formats)
    for (const auto& paper : papers) {
      SCOPED_TRACE(std::string(format.name) + " on " + std::to_string(paper.width) + " x " +
                   std::to_string(paper.height));
      const Sheets sheets = TwoPages(paper.width, paper.height);
      const std::string file = Write(format, sheets);
      const std::vector<Box> boxes =
          InkBoxes(RunGhostscript("-sDEVICE=bbox", file, Path("bbox.txt")), paper.height);
      ASSERT_EQ(boxes.size(), sheets.pages.size());
      for (size_t i = 0; i < boxes.size(); ++i) {
        Box lines, everything;
        ExpectedInk(sheets.pages[i], lines, everything);
        const double slack = 0.3;                    // mm: half a line, and the device's rounding
        const double down = slack + format.rounding; // the device measures up from the lower edge
        EXPECT_LE(boxes[i].left, lines.left + slack) << "page " << i + 1;
        EXPECT_LE(boxes[i].top, lines.top + down) << "page " << i + 1;
        EXPECT_GE(boxes[i].right, lines.right - slack) << "page " << i + 1;
        EXPECT_GE(boxes[i].bottom, lines.bottom - down) << "page " << i + 1;
        EXPECT_GE(boxes[i].left, everything.left - slack) << "page " << i + 1;
        EXPECT_GE(boxes[i].top, everything.top - down) << "page " << i + 1;
        EXPECT_LE(boxes[i].right, everything.right + slack) << "page " << i + 1;
        EXPECT_LE(boxes[i].bottom, everything.bottom + down) << "page " << i + 1;
      }
    }
}

TEST_F(PrintedSheets, EveryPageRendersAtThePapersSizeInTheStylesColours)
{
  for (const PrintFormat& format : print_formats)
    for (const auto& paper : papers) {
      SCOPED_TRACE(std::string(format.name) + " on " + std::to_string(paper.width) + " x " +
                   std::to_string(paper.height));
      const Sheets sheets = TwoPages(paper.width, paper.height);
      const std::string file = Write(format, sheets);
      RunGhostscript("-sDEVICE=ppmraw -r254 -sOutputFile='" + Path("page-%d.ppm") + "'", file,
                     Path("gs.txt"));
      for (size_t i = 0; i < sheets.pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const Picture picture = ReadPpm(Path("page-" + std::to_string(i + 1) + ".ppm"));
        // PostScript rounds the paper up to whole points, 3.5 pixels here.
        EXPECT_NEAR(picture.width, paper.width * 10, 4);
        EXPECT_NEAR(picture.height, paper.height * 10, 4);
        for (const SheetPiece& piece : sheets.pages[i].pieces) {
          // Halfway along the first edge: black, the cut.
          const Eigen::Vector2d cut = (piece.cut.row(0) + piece.cut.row(1)).transpose() / 2;
          const sheet_style::Colour black = picture.Darkest(cut.x(), cut.y());
          EXPECT_LT(black.red + black.green + black.blue, 3 * 80) << "piece " << piece.number;
          // Halfway along the last mark's first stretch: blue.
          const Eigen::MatrixX2d& mark = piece.marks.back();
          const Eigen::Vector2d on = (mark.row(0) + mark.row(1)).transpose() / 2;
          const sheet_style::Colour blue = picture.Darkest(on.x(), on.y());
          EXPECT_GT(blue.blue, blue.red + 60) << "piece " << piece.number;
        }
        // Near the lower right corner nothing is drawn.
        const sheet_style::Colour blank = picture.Darkest(paper.width - 3, paper.height - 3);
        EXPECT_EQ(blank.red + blank.green + blank.blue, 3 * 255);
      }
    }
}

TEST_F(PrintedSheets, PdfPagesHaveThePapersExactSize)
{
  for (const auto& paper : papers) {
    const Sheets sheets = TwoPages(paper.width, paper.height);
    std::string content, error;
    ASSERT_TRUE(WritePdfSheets(sheets, content, error)) << error;
    EXPECT_EQ(content.rfind("%PDF-", 0), 0u);
    size_t boxes = 0;
    for (size_t at = content.find("/MediaBox"); at != std::string::npos;
         at = content.find("/MediaBox", at + 1), ++boxes) {
      const std::string box = content.substr(at + 9, content.find(']', at) - at - 9);
      const std::vector<double> n = Numbers(box.substr(box.find('[') + 1));
      ASSERT_EQ(n.size(), 4u) << box;
      EXPECT_EQ(n[0], 0);
      EXPECT_EQ(n[1], 0);
      EXPECT_NEAR(n[2] * mm_per_point, paper.width, 1e-4) << box;
      EXPECT_NEAR(n[3] * mm_per_point, paper.height, 1e-4) << box;
    }
    EXPECT_EQ(boxes, sheets.pages.size());
  }
}

TEST_F(PrintedSheets, PostScriptIsOneDscDocumentThatSetsThePageSize)
{
  for (const auto& paper : papers) {
    const Sheets sheets = TwoPages(paper.width, paper.height);
    std::string content, error;
    ASSERT_TRUE(WritePostScriptSheets(sheets, content, error)) << error;
    const std::vector<std::string> lines = Lines(content);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0") << "a document, not EPS";
    auto count = [&](const std::string& start) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(count("%%Pages: 2"), 1);
    EXPECT_EQ(count("%%Page: "), 2);
    EXPECT_EQ(count("%%LanguageLevel: 2"), 1);
    EXPECT_EQ(count("%%EOF"), 1);
    // The media the document asks for is the paper, in whole points.
    const auto media = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("%%DocumentMedia:", 0) == 0;
    });
    ASSERT_NE(media, lines.end());
    std::istringstream fields(media->substr(16));
    std::string name;
    double width = 0, height = 0;
    fields >> name >> width >> height;
    EXPECT_NEAR(width * mm_per_point, paper.width, 0.5 * mm_per_point) << *media;
    EXPECT_NEAR(height * mm_per_point, paper.height, 0.5 * mm_per_point) << *media;
    EXPECT_NE(content.find("/PageSize"), std::string::npos);
  }
}

// The object at byte `offset` of `pdf`, from "N G obj" to its "endobj".
std::string ObjectAt(const std::string& pdf, long long offset)
{
  const size_t end = pdf.find("endobj", static_cast<size_t>(offset));
  return end == std::string::npos ? "" : pdf.substr(static_cast<size_t>(offset), end + 6 - offset);
}

// The cross-reference section at `offset`: each object in use and where it
// starts; its trailer into `trailer`.
std::map<int, long long> CrossReference(const std::string& pdf, long long offset, std::string& trailer)
{
  std::map<int, long long> objects;
  std::istringstream in(pdf.substr(static_cast<size_t>(offset)));
  std::string word;
  in >> word;
  EXPECT_EQ(word, "xref");
  for (;;) {
    in >> word;
    if (word == "trailer")
      break;
    const int first = std::stoi(word);
    int count = 0;
    in >> count;
    for (int k = 0; k < count; ++k) {
      long long at = 0;
      int generation = 0;
      std::string use;
      in >> at >> generation >> use;
      if (use == "n")
        objects[first + k] = at;
    }
    EXPECT_TRUE(in.good());
    if (!in.good())
      break;
  }
  std::getline(in, trailer, 's'); // up to "startxref"
  return objects;
}

long long Number(const std::string& text, const std::string& key)
{
  const size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << key << " in " << text;
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size()));
}

TEST_F(PrintedSheets, ThePdfAsksViewersToPrintWithoutScaling)
{
  std::string pdf, error;
  ASSERT_TRUE(WritePdfSheets(Annotated(), pdf, error)) << error;
  // Read back as a viewer reads it: from the last cross-reference section,
  // whose trailer leads to the file's own.
  const size_t last = pdf.rfind("startxref");
  ASSERT_NE(last, std::string::npos);
  const long long update = std::stoll(pdf.substr(last + 9));
  std::string trailer;
  const std::map<int, long long> updated = CrossReference(pdf, update, trailer);
  const int root = static_cast<int>(Number(trailer, "/Root "));
  ASSERT_EQ(updated.size(), 1u);
  ASSERT_EQ(updated.count(root), 1u);
  const std::string catalog = ObjectAt(pdf, updated.at(root));
  EXPECT_EQ(catalog.rfind(std::to_string(root) + " 0 obj", 0), 0u) << catalog;
  EXPECT_NE(catalog.find("/Type /Catalog"), std::string::npos);
  EXPECT_NE(catalog.find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("/Version /1.6"), std::string::npos) << catalog;
  std::string first_trailer;
  const long long previous = Number(trailer, "/Prev ");
  const std::map<int, long long> objects = CrossReference(pdf, previous, first_trailer);
  EXPECT_EQ(Number(first_trailer, "/Size "), Number(trailer, "/Size "));
  EXPECT_EQ(Number(first_trailer, "/Root "), root);
  EXPECT_EQ(Number(first_trailer, "/Info "), Number(trailer, "/Info "));
  ASSERT_GT(objects.size(), 5u);
  for (const auto& [number, at] : objects)
    EXPECT_EQ(ObjectAt(pdf, at).rfind(std::to_string(number) + " 0 obj", 0), 0u) << number;
  EXPECT_EQ(pdf.find("/ViewerPreferences"), pdf.rfind("/ViewerPreferences")) << "the old catalog has none";

  // Ghostscript reads the same catalog through the same chain, and the
  // file's first part alone draws the same pages.
  const std::string path = Path("scaling.pdf"), first = Path("first.pdf");
  WriteFile(path, pdf);
  WriteFile(first, pdf.substr(0, pdf.find("%%EOF\n") + 6));
  const std::string read =
      RunGhostscript("-dPDFDEBUG -sDEVICE=bbox", path, Path("debug.txt")) + ReadFile(Path("debug.txt"));
  const size_t root_read = read.find("% Reading Root dictionary");
  ASSERT_NE(root_read, std::string::npos) << read;
  const std::string dictionary = read.substr(root_read, read.find("endobj", root_read) - root_read);
  EXPECT_NE(dictionary.find("/PrintScaling /None"), std::string::npos) << dictionary;
  const std::string drawn = RunGhostscript("-sDEVICE=bbox", path, Path("whole.txt"));
  EXPECT_EQ(drawn.find("rror"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("repair"), std::string::npos) << drawn;
  EXPECT_EQ(InkBoxes(drawn, 297).size(), 2u);
  EXPECT_EQ(drawn, RunGhostscript("-sDEVICE=bbox", first, Path("first.txt")));
}

TEST(PdfTail, ReadsTheSameInPartsOfAnySize)
{
  std::string pdf, error;
  ASSERT_TRUE(WritePdfSheets(TwoPages(210, 297), pdf, error)) << error;
  const std::string original = pdf.substr(0, pdf.find("%%EOF\n") + 6);
  std::string whole;
  PdfTail all;
  ReadPdfTail(original.data(), original.size(), all);
  ASSERT_TRUE(PrintScalingUpdate(all, whole));
  EXPECT_EQ(original + whole, pdf);
  for (size_t part : {1, 2, 7, 13, 4096, 5000}) {
    SCOPED_TRACE(part);
    PdfTail tail;
    for (size_t at = 0; at < original.size(); at += part)
      ReadPdfTail(original.data() + at, std::min(part, original.size() - at), tail);
    std::string update;
    ASSERT_TRUE(PrintScalingUpdate(tail, update));
    EXPECT_EQ(update, whole);
    EXPECT_LT(tail.window.size(), 8192u) << "it keeps only the file's end";
  }
  // What is not a PDF's end gets no update.
  PdfTail other;
  const std::string text = "not a PDF at all\n";
  ReadPdfTail(text.data(), text.size(), other);
  std::string update;
  EXPECT_FALSE(PrintScalingUpdate(other, update));
}

// ----------------------------------------------------------------------------
// DXF, read back with dxflib's reader.

struct DxfPolyline {
  std::string layer;
  int flags = 0;
  Eigen::MatrixX2d points;
};

struct DxfText {
  std::string layer, text, style;
  double x = 0, y = 0, height = 0, angle = 0; // angle in degrees, counterclockwise
};

struct DxfLayer {
  std::string name, linetype;
  int colour = 0;
};

// Keeps what dxflib reads of a drawing.
struct DxfDrawing : DL_CreationAdapter {
  std::vector<DxfLayer> layers;
  std::map<std::string, std::vector<double>> linetypes; // name: number of dashes, pattern length
  std::map<std::string, int> integers;                  // header variables
  std::vector<DxfPolyline> polylines;
  std::vector<DxfText> texts;

  void addLayer(const DL_LayerData& data) override
  {
    layers.push_back({data.name, getAttributes().getLinetype(), getAttributes().getColor()});
  }
  void addLinetype(const DL_LinetypeData& data) override
  {
    linetypes[data.name] = {static_cast<double>(data.numberOfDashes), data.patternLength};
  }
  void setVariableInt(const std::string& key, int value, int) override { integers[key] = value; }
  void addPolyline(const DL_PolylineData& data) override
  {
    polylines.push_back({getAttributes().getLayer(), data.flags, Eigen::MatrixX2d(0, 2)});
  }
  void addVertex(const DL_VertexData& data) override
  {
    ASSERT_FALSE(polylines.empty()) << "a vertex outside a polyline";
    Eigen::MatrixX2d& points = polylines.back().points;
    points.conservativeResize(points.rows() + 1, 2);
    points.row(points.rows() - 1) << data.x, data.y;
  }
  void addText(const DL_TextData& data) override
  {
    texts.push_back({getAttributes().getLayer(), data.text, data.style, data.ipx, data.ipy, data.height,
                     data.angle * 180 / kPi});
  }
};

std::string Dxf(const Sheets& sheets)
{
  std::string content = "left over", error;
  EXPECT_TRUE(WriteDxfSheets(sheets, content, error)) << error;
  EXPECT_EQ(error, "");
  return content;
}

void ReadDxf(const std::string& content, DxfDrawing& drawing)
{
  std::istringstream in(content);
  DL_Dxf dxf;
  EXPECT_TRUE(dxf.in(in, &drawing));
}

// The group codes and values of a DXF file, pair by pair.
std::vector<std::pair<int, std::string>> DxfGroups(const std::string& content)
{
  std::vector<std::pair<int, std::string>> groups;
  const std::vector<std::string> lines = Lines(content);
  EXPECT_EQ(lines.size() % 2, 0u);
  for (size_t i = 0; i + 1 < lines.size(); i += 2)
    groups.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  return groups;
}

// `points` of page `index` as they lie in the drawing: pages side by side
// 10 mm apart, y up.
Eigen::MatrixX2d InDrawing(const Eigen::MatrixX2d& points, const Sheets& sheets, size_t index)
{
  Eigen::MatrixX2d placed(points.rows(), 2);
  placed.col(0) = points.col(0).array() + static_cast<double>(index) * (sheets.page_width + 10);
  placed.col(1) = sheets.page_height - points.col(1).array();
  return placed;
}

TEST(DxfSheets, IsAnR12DrawingInMillimetresWithItsTablesAndSections)
{
  const std::string content = Dxf(TwoPages(210, 297));
  std::vector<std::string> sections;
  std::string version;
  const auto groups = DxfGroups(content);
  for (size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == std::make_pair(0, std::string("SECTION")) && groups[i + 1].first == 2)
      sections.push_back(groups[i + 1].second);
    if (groups[i] == std::make_pair(9, std::string("$ACADVER")))
      version = groups[i + 1].second;
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
  EXPECT_EQ(version, "AC1009");
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.back(), std::make_pair(0, std::string("EOF")));
  // The fold's dashes, which dxflib's reader does not pass on: 2 mm on, 1 off.
  const auto dashed = std::find(groups.begin(), groups.end(), std::make_pair(2, std::string("DASHED")));
  ASSERT_NE(dashed, groups.end());
  std::vector<double> dashes;
  for (auto g = dashed; g != groups.end() && g->first != 0; ++g)
    if (g->first == 49)
      dashes.push_back(std::stod(g->second));
  EXPECT_EQ(dashes, (std::vector<double>{2, -1}));
  for (const char* entity : {"LWPOLYLINE", "MTEXT", "SPLINE", "ELLIPSE"})
    EXPECT_EQ(std::count(groups.begin(), groups.end(), std::make_pair(0, std::string(entity))), 0)
        << entity << " is not R12";

  DxfDrawing drawing;
  ReadDxf(content, drawing);
  EXPECT_EQ(drawing.integers["$INSUNITS"], 4);
  EXPECT_EQ(drawing.integers["$MEASUREMENT"], 1);
}

TEST(DxfSheets, LayersCutFoldAndMarksHaveTheStylesColoursAndLines)
{
  DxfDrawing drawing;
  ReadDxf(Dxf(TwoPages(210, 297)), drawing);
  const struct {
    const char *name, *linetype;
    int colour;
  } cases[] = {
      {"0", "CONTINUOUS", 7}, {"CUT", "CONTINUOUS", 7}, {"FOLD", "DASHED", 8}, {"MARKS", "CONTINUOUS", 5}};
  ASSERT_EQ(drawing.layers.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(drawing.layers[i].name, cases[i].name);
    EXPECT_EQ(drawing.layers[i].linetype, cases[i].linetype) << cases[i].name;
    EXPECT_EQ(drawing.layers[i].colour, cases[i].colour) << cases[i].name;
  }
  EXPECT_EQ(drawing.linetypes["DASHED"], (std::vector<double>{2, 3}));
  EXPECT_EQ(drawing.linetypes.count("CONTINUOUS"), 1u);
  for (const DxfPolyline& line : drawing.polylines)
    EXPECT_TRUE(line.layer == "CUT" || line.layer == "FOLD" || line.layer == "MARKS") << line.layer;
}

TEST(DxfSheets, EachPieceIsOneClosedPolylineOnCutWherePageAndPieceSay)
{
  for (const auto& paper : papers) {
    SCOPED_TRACE(std::to_string(paper.width) + " x " + std::to_string(paper.height));
    const Sheets sheets = TwoPages(paper.width, paper.height);
    DxfDrawing drawing;
    ReadDxf(Dxf(sheets), drawing);
    std::vector<Eigen::MatrixX2d> want;
    for (size_t i = 0; i < sheets.pages.size(); ++i)
      for (const SheetPiece& piece : sheets.pages[i].pieces)
        want.push_back(InDrawing(piece.cut, sheets, i));
    std::vector<const DxfPolyline*> cuts;
    for (const DxfPolyline& line : drawing.polylines)
      if (line.layer == "CUT")
        cuts.push_back(&line);
    ASSERT_EQ(cuts.size(), want.size());
    for (size_t k = 0; k < cuts.size(); ++k) {
      EXPECT_EQ(cuts[k]->flags & 1, 1) << "closed";
      ExpectSamePoints(cuts[k]->points, want[k], "cut " + std::to_string(k));
    }
  }
}

TEST(DxfSheets, FoldsMarksAndFramesLieOnTheirLayers)
{
  const Sheets sheets = TwoPages(300, 200);
  DxfDrawing drawing;
  ReadDxf(Dxf(sheets), drawing);
  std::vector<Eigen::MatrixX2d> folds, marks, frames;
  for (size_t i = 0; i < sheets.pages.size(); ++i) {
    const SheetPage& page = sheets.pages[i];
    for (const SheetPiece& piece : page.pieces)
      for (const auto& line : piece.folds)
        folds.push_back(InDrawing(line, sheets, i));
    for (const SheetPiece& piece : page.pieces)
      for (const auto& line : piece.marks)
        marks.push_back(InDrawing(line, sheets, i));
    for (const auto& line : page.marks)
      marks.push_back(InDrawing(line, sheets, i));
    frames.push_back(InDrawing(Points({{0, 0}, {300, 0}, {300, 200}, {0, 200}}), sheets, i));
  }
  std::map<std::string, std::vector<Eigen::MatrixX2d>> open, closed;
  for (const DxfPolyline& line : drawing.polylines)
    ((line.flags & 1) ? closed : open)[line.layer].push_back(line.points);
  ASSERT_EQ(open["FOLD"].size(), folds.size());
  for (size_t k = 0; k < folds.size(); ++k)
    ExpectSamePoints(open["FOLD"][k], folds[k], "fold " + std::to_string(k));
  ASSERT_EQ(open["MARKS"].size(), marks.size());
  for (size_t k = 0; k < marks.size(); ++k)
    ExpectSamePoints(open["MARKS"][k], marks[k], "mark " + std::to_string(k));
  ASSERT_EQ(closed["MARKS"].size(), frames.size());
  for (size_t k = 0; k < frames.size(); ++k)
    ExpectSamePoints(closed["MARKS"][k], frames[k], "frame " + std::to_string(k));
  EXPECT_EQ(closed["FOLD"].size(), 0u);
  EXPECT_EQ(open["CUT"].size(), 0u);
}

TEST(DxfSheets, TextsLieOnMarksAtTheirPlaceSizedByCapitalsTurnedTheOtherWay)
{
  const Sheets sheets = TwoPages(210, 297);
  DxfDrawing drawing;
  ReadDxf(Dxf(sheets), drawing);
  std::vector<SheetText> want;
  std::vector<size_t> page_of;
  for (size_t i = 0; i < sheets.pages.size(); ++i) {
    for (const SheetPiece& piece : sheets.pages[i].pieces)
      want.insert(want.end(), piece.texts.begin(), piece.texts.end());
    want.insert(want.end(), sheets.pages[i].texts.begin(), sheets.pages[i].texts.end());
    page_of.resize(want.size(), i);
  }
  ASSERT_EQ(drawing.texts.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    const DxfText& got = drawing.texts[k];
    SCOPED_TRACE(want[k].text);
    EXPECT_EQ(got.layer, "MARKS");
    EXPECT_EQ(got.text, want[k].text);
    EXPECT_EQ(got.style, "STANDARD");
    const Eigen::MatrixX2d at = InDrawing(Points({{want[k].at.x(), want[k].at.y()}}), sheets, page_of[k]);
    EXPECT_NEAR(got.x, at(0, 0), 1e-6);
    EXPECT_NEAR(got.y, at(0, 1), 1e-6);
    EXPECT_NEAR(got.height, 0.7 * want[k].size, 1e-6);
    EXPECT_NEAR(std::remainder(got.angle + want[k].angle, 360), 0, 1e-6) << got.angle;
  }
}

TEST(DxfSheets, ControlCharactersInTextsBecomeSpaces)
{
  Sheets sheets = TwoPages(210, 297);
  sheets.pages[0].texts[2].text = "one\ntwo\r\n  0\nEOF";
  const std::string content = Dxf(sheets);
  DxfDrawing drawing;
  ReadDxf(content, drawing);
  std::vector<std::string> seen;
  for (const DxfText& text : drawing.texts)
    seen.push_back(text.text);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "one two    0 EOF"), seen.end());
  EXPECT_EQ(drawing.texts.size(), 10u) << "every text stays one entity";
}

// dxflib's own writer, writing the drawing into a file it opens, as the
// program wrote every DXF before it streamed them.
std::string DxflibsOwn(const Sheets& sheets, const std::string& path)
{
  DL_Dxf dxf;
  const std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1009));
  EXPECT_TRUE(dw);
  if (!dw)
    return "";
  DrawDxf(sheets, dxf, *dw);
  dw->close();
  return ReadFile(path);
}

using StreamedDxf = TempFolderTest;

TEST_F(StreamedDxf, IsByteForByteWhatDxflibsOwnWriterWrites)
{
  Sheets awkward = TwoPages(210, 297);
  awkward.pages[0].pieces[0].cut(1, 0) = 1.0 / 3;
  awkward.pages[0].pieces[0].cut(2, 1) = -1e-7;
  awkward.pages[0].pieces[0].cut(3, 0) = 12345.678901234567;
  awkward.pages[0].texts[0].angle = 33.3333333;
  for (const Sheets& sheets : {TwoPages(210, 297), Annotated(), awkward}) {
    const std::string streamed = Dxf(sheets);
    EXPECT_EQ(streamed, DxflibsOwn(sheets, Path("own.dxf")));
    // Parts as the sink got them make the same file.
    std::string parts, error;
    size_t calls = 0;
    EXPECT_TRUE(WriteDxfSheets(
        sheets,
        [&](const char* data, size_t size) {
          ++calls;
          parts.append(data, size);
          return true;
        },
        error));
    EXPECT_EQ(parts, streamed);
    EXPECT_GE(calls, 1u);
  }
}

TEST(DxfSheets, NoTextIsLongerThanR12ReadersTake)
{
  std::string e_acute, ascii(300, 'a');
  for (int k = 0; k < 100; ++k)
    e_acute += "\xC3\xA9";
  Sheets sheets = TwoPages(210, 297);
  sheets.pages[0].texts[2].text = e_acute;
  sheets.pages[1].texts[1].text = ascii;
  const std::string content = Dxf(sheets);
  for (const std::string& line : Lines(content))
    EXPECT_LE(line.size(), 255u);
  DxfDrawing drawing;
  ReadDxf(content, drawing);
  bool cut_e = false, cut_a = false;
  for (const DxfText& text : drawing.texts) {
    if (text.text.rfind("\\U+00E9\\U+00E9", 0) == 0) {
      cut_e = true;
      EXPECT_EQ(text.text.substr(text.text.size() - 7), "\\U+2026") << "cut short by characters";
      EXPECT_EQ((text.text.size() - 7) % 7, 0u);
    }
    if (text.text.rfind("aaaa", 0) == 0) {
      cut_a = true;
      EXPECT_EQ(text.text, std::string(248, 'a') + "\\U+2026");
    }
  }
  EXPECT_TRUE(cut_e && cut_a);
}

// The temporary folder, set for one test: dxflib's file must not go there.
class DxfTemporaryFile : public TempFolderTest {
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    const char* previous = std::getenv("TMPDIR");
    had_tmpdir_ = previous != nullptr;
    previous_ = previous ? previous : "";
  }
  void TearDown() override
  {
    if (had_tmpdir_)
      ::setenv("TMPDIR", previous_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    TempFolderTest::TearDown();
  }
  bool had_tmpdir_ = false;
  std::string previous_;
};

TEST_F(DxfTemporaryFile, LeavesNothingBehind)
{
  ::setenv("TMPDIR", dir_.c_str(), 1);
  std::string content, error;
  ASSERT_TRUE(WriteDxfSheets(TwoPages(210, 297), content, error)) << error;
  EXPECT_FALSE(content.empty());
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir_ + "')\"").c_str()), 0) << "files left in " << dir_;
}

TEST_F(DxfTemporaryFile, NeedsNoTemporaryFolder)
{
  // The drawing goes straight into its sink, so a temporary folder that is
  // missing (or full) does not stop it.
  ::setenv("TMPDIR", Path("missing").c_str(), 1);
  std::string content, error;
  EXPECT_TRUE(WriteDxfSheets(TwoPages(210, 297), content, error)) << error;
  EXPECT_EQ(content, Dxf(TwoPages(210, 297)));
}

// ----------------------------------------------------------------------------
// The program's own files.

// `content` without the lines that say when it was made.
std::string Undated(const std::string& content)
{
  std::string undated;
  for (const std::string& line : Lines(content))
    if (line.find("CreationDate") == std::string::npos)
      undated += line + "\n";
  return undated;
}

using ProgramFiles = TempFolderTest;

// What the program streams into its file, page by page, is what each writer
// makes whole: the same bytes, but for the moment they were made at.
TEST_F(ProgramFiles, AreTheWritersBytesWhole)
{
  const struct {
    const char* name;
    std::vector<const char*> more;
    std::function<bool(const Sheets&, std::string&)> write;
  } formats[] = {
      {"cone.svg",
       {},
       [](const Sheets& s, std::string& c) {
         WriteSvgSheets(s, c);
         return true;
       }},
      {"cone.dxf",
       {},
       [](const Sheets& s, std::string& c) {
         std::string e;
         return WriteDxfSheets(s, c, e);
       }},
      {"cone.pdf",
       {},
       [](const Sheets& s, std::string& c) {
         std::string e;
         return WritePdfSheets(s, c, e);
       }},
      {"cone.ps",
       {"-pieces"},
       [](const Sheets& s, std::string& c) {
         std::string e;
         return WritePostScriptSheets(s, c, e);
       }},
  };
  for (const auto& format : formats)
    for (const char* cone : {"30 20 8 30", "100 100 40 60"}) {
      SCOPED_TRACE(std::string(format.name) + " of " + cone);
      const std::string path = Path(format.name);
      std::vector<std::string> words = {"pelvanor"};
      std::istringstream in(cone);
      for (std::string word; in >> word;)
        words.push_back(word);
      words.push_back(path);
      for (const char* more : format.more)
        words.push_back(more);
      std::vector<const char*> argv;
      for (const std::string& word : words)
        argv.push_back(word.c_str());
      const CommandLineRun run = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
      ASSERT_FALSE(run.refused);
      const Strip strip = MakeStrip(run.design);
      bool written = false;
      const ConsoleLines lines = WriteTemplate(run.design, strip, written);
      ASSERT_TRUE(written) << (lines.empty() ? "" : lines[0]);
      Sheets sheets;
      MakeDesignSheets(run.design, strip, sheets);
      std::string whole;
      ASSERT_TRUE(format.write(sheets, whole));
      const std::string file = ReadFile(path);
      EXPECT_EQ(Undated(file), Undated(whole));
      EXPECT_EQ(file.size(), whole.size());
    }
}

// ----------------------------------------------------------------------------
// What no writer may draw.

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Sheets that SheetsAreDrawable must refuse, each spoilt in one place.
std::vector<std::pair<std::string, Sheets>> SpoiltSheets()
{
  std::vector<std::pair<std::string, Sheets>> cases;
  const Sheets good = Annotated();
  auto add = [&](const std::string& what, auto spoil) {
    Sheets sheets = good;
    spoil(sheets);
    cases.emplace_back(what, sheets);
  };
  add("a cut corner not a number", [](Sheets& s) { s.pages[1].pieces[0].cut(2, 1) = nan; });
  add("a fold point infinite", [](Sheets& s) { s.pages[0].pieces[1].folds[1](0, 0) = inf; });
  add("a piece mark not a number", [](Sheets& s) { s.pages[0].pieces[0].marks[1](2, 1) = nan; });
  add("a page mark infinite", [](Sheets& s) { s.pages[1].marks[0](1, 0) = -inf; });
  add("a text's place not a number", [](Sheets& s) { s.pages[0].texts[0].at.y() = nan; });
  add("a text's angle infinite", [](Sheets& s) { s.pages[1].pieces[0].texts[1].angle = inf; });
  add("a text's size not a number", [](Sheets& s) { s.pages[0].pieces[1].texts[0].size = nan; });
  add("a text without a size", [](Sheets& s) { s.pages[0].pieces[1].texts[0].size = 0; });
  add("the page width not a number", [](Sheets& s) { s.page_width = nan; });
  add("the page height infinite", [](Sheets& s) { s.page_height = inf; });
  add("no page height", [](Sheets& s) { s.page_height = 0; });
  add("no pages", [](Sheets& s) { s.pages.clear(); });
  add("a cut of two corners", [](Sheets& s) { s.pages[0].pieces[0].cut.conservativeResize(2, 2); });
  add("a fold of one point", [](Sheets& s) { s.pages[0].pieces[0].folds[0].conservativeResize(1, 2); });
  add("a tint not a number", [](Sheets& s) { s.pages[0].pieces[1].tints[1](1, 0) = nan; });
  add("a tint of two corners", [](Sheets& s) { s.pages[1].pieces[0].tints[0].conservativeResize(2, 2); });
  add("a legend line infinite", [](Sheets& s) { s.pages[0].legend.solid[0](0, 1) = inf; });
  add("a legend fold of one point", [](Sheets& s) { s.pages[0].legend.folds[0].conservativeResize(1, 2); });
  add("a legend tint not a number", [](Sheets& s) { s.pages[0].legend.tints[0](0, 0) = nan; });
  add("a legend text without a size", [](Sheets& s) { s.pages[0].legend.texts[1].size = 0; });
  add("an overview mark not a number", [](Sheets& s) { s.pages[1].overview.marks[1](1, 1) = nan; });
  add("an overview text's place infinite", [](Sheets& s) { s.pages[1].overview.texts[0].at.x() = inf; });
  return cases;
}

TEST(SheetsAreDrawable, AcceptsSheetsAsThePackerMakesThem)
{
  EXPECT_TRUE(SheetsAreDrawable(TwoPages(210, 297)));
  EXPECT_TRUE(SheetsAreDrawable(Annotated()));
  Sheets no_pieces = TwoPages(148, 210);
  no_pieces.pages[1].pieces.clear();
  EXPECT_TRUE(SheetsAreDrawable(no_pieces));
}

TEST(SheetsAreDrawable, RefusesEveryNumberThatIsNotFiniteAndEveryShapelessLine)
{
  for (const auto& [what, sheets] : SpoiltSheets())
    EXPECT_FALSE(SheetsAreDrawable(sheets)) << what;
}

TEST(SvgSheetsDeathTest, StopsBeforeWritingANumberThatIsNotFinite)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& [what, sheets] : SpoiltSheets()) {
    std::string content;
    EXPECT_DEATH(WriteSvgSheets(sheets, content), "SheetsAreDrawable") << what;
  }
}

TEST(CairoSheetsDeathTest, StopsBeforeWritingANumberThatIsNotFinite)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const PrintFormat& format : print_formats)
    for (const auto& [what, sheets] : SpoiltSheets()) {
      std::string content, error;
      EXPECT_DEATH(format.write(sheets, content, error), "SheetsAreDrawable") << format.name << ": " << what;
    }
}

TEST(DxfSheetsDeathTest, StopsBeforeWritingANumberThatIsNotFinite)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& [what, sheets] : SpoiltSheets()) {
    std::string content, error;
    EXPECT_DEATH(WriteDxfSheets(sheets, content, error), "SheetsAreDrawable") << what;
  }
}

} // namespace
