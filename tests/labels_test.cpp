// Names are labels, not trusted text: whatever bytes a name holds, every
// format is written and its readers see the name as it was meant, repaired
// where it was not UTF-8, and never as their own codes.
#include <cstdio>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <expat.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "DxfWriter.h"
#include "PdfWriter.h"
#include "SheetStyle.h"
#include "SvgWriter.h"
#include "TextLabels.h"
#include "program_run.h"

namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(RepairedUtf8, ReplacesEachByteThatIsNotPartOfAWellFormedSequence)
{
  const struct {
    const char* what;
    std::string bytes, repaired;
  } cases[] = {
      {"ASCII", "cone.pdf", "cone.pdf"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"the largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"Latin-1", "c\xF4ne.pdf", "c" + fffd + "ne.pdf"},
      {"0xFF and 0xFE", "\xFF\xFE", fffd + fffd},
      {"a lone continuation byte", "a\x80z", "a" + fffd + "z"},
      {"cut short at the end", "a\xE2\x82", "a" + fffd + fffd},
      {"cut short before ASCII", "\xE2\x82z", fffd + fffd + "z"},
      {"cut short before another", "\xC3\xC3\xA9", fffd + "\xC3\xA9"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", fffd + fffd + fffd + fffd + fffd},
      {"overlong in four", "\xF0\x8F\xBF\xBF", fffd + fffd + fffd + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"no lead at all", "\xF8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd},
      {"NUL stays a character", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RepairedUtf8(c.bytes), c.repaired) << c.what;
}

TEST(SheetLine, IsOneLineOfUtf8ThatXmlMayHold)
{
  const struct {
    const char* what;
    std::string text, line;
  } cases[] = {
      {"controls become spaces",
       "a\nb\tc\rd\x7F"
       "e",
       "a b c d e"},
      {"C1 controls too",
       "a\xC2\x85"
       "b\xC2\x9F"
       "c",
       "a b c"},
      {"bad bytes become U+FFFD", "c\xF4ne", "c" + fffd + "ne"},
      {"U+FFFE and U+FFFF too",
       "a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a" + fffd + "b" + fffd},
      {"the rest stays", "\xC3\xA9 \xC2\xA0 %%p ^J \\U+0041 \xF0\x9F\x98\x80",
       "\xC3\xA9 \xC2\xA0 %%p ^J \\U+0041 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SheetLine(c.text), c.line) << c.what;
}

// Texts as a name can make them, in every writer.
const std::vector<std::string> hostile = {
    "c\xF4ne.pdf",
    "\xFF.svg",
    "a^b",
    "%%p",
    "%%d",
    "%%c",
    "^J",
    "\xC3\xA9",
    "50%",
    "%%%",
    "\\U+0041 \\M+1A4A2",
    "\xF0\x9F\x98\x80 beyond",
    "\xEF\xBF\xBE",
    "a<b>&\"'c",
    "tab\there",
};

// One page with a piece whose texts are `texts`.
Sheets Labelled(const std::vector<std::string>& texts)
{
  Sheets sheets;
  sheets.page_width = 210;
  sheets.page_height = 297;
  sheets.pieces = 1;
  SheetPage page;
  SheetPiece piece;
  piece.number = 1;
  piece.cut = (Eigen::MatrixX2d(4, 2) << 20, 20, 190, 20, 190, 60, 20, 60).finished();
  for (size_t k = 0; k < texts.size(); ++k) {
    SheetText text;
    text.at = Eigen::Vector2d(25, 80 + 12 * static_cast<double>(k));
    text.size = 4;
    text.angle = 0;
    text.text = texts[k];
    page.texts.push_back(text);
  }
  page.pieces.push_back(piece);
  sheets.pages.push_back(page);
  return sheets;
}

// ----------------------------------------------------------------------------
// SVG, read by expat.

struct XmlTexts {
  std::vector<std::string> texts; // the character data of each <text>
  bool in_text = false;
};

void XMLCALL OpenElement(void* data, const XML_Char* name, const XML_Char**)
{
  auto* seen = static_cast<XmlTexts*>(data);
  seen->in_text = std::string(name) == "text";
  if (seen->in_text)
    seen->texts.emplace_back();
}
void XMLCALL CloseElement(void* data, const XML_Char*)
{
  static_cast<XmlTexts*>(data)->in_text = false;
}
void XMLCALL Characters(void* data, const XML_Char* text, int length)
{
  auto* seen = static_cast<XmlTexts*>(data);
  if (seen->in_text)
    seen->texts.back().append(text, static_cast<size_t>(length));
}

// The texts of the SVG `svg`, which must be well-formed XML.
std::vector<std::string> SvgTexts(const std::string& svg)
{
  XmlTexts seen;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &seen);
  XML_SetElementHandler(parser, OpenElement, CloseElement);
  XML_SetCharacterDataHandler(parser, Characters);
  const XML_Status status = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1);
  EXPECT_EQ(status, XML_STATUS_OK) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                                   << XML_GetCurrentLineNumber(parser);
  XML_ParserFree(parser);
  return seen.texts;
}

TEST(SvgLabels, AreWellFormedAndReadAsTheRepairedText)
{
  std::string svg;
  WriteSvgSheets(Labelled(hostile), svg);
  const std::vector<std::string> texts = SvgTexts(svg);
  ASSERT_EQ(texts.size(), hostile.size());
  for (size_t k = 0; k < hostile.size(); ++k)
    EXPECT_EQ(texts[k], SheetLine(hostile[k])) << k;
}

// ----------------------------------------------------------------------------
// PDF and PostScript, drawn by Ghostscript.

// What Ghostscript prints of `file`, run with `device`, on standard output.
std::string Ghostscript(const std::string& device, const std::string& file)
{
  const std::string command = std::string(GHOSTSCRIPT) + " -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=" + device +
                              " -sOutputFile=- " + Quote(file) + " 2>&1 </dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
  return out;
}

// Pages Ghostscript draws of `file`: one bounding box each.
int PagesOf(const std::string& file)
{
  int pages = 0;
  for (const std::string& line : Lines(Ghostscript("bbox", file)))
    pages += line.rfind("%%BoundingBox:", 0) == 0;
  return pages;
}

using CairoLabels = TempFolderTest;

TEST_F(CairoLabels, AreWrittenAndReadBackAsTheRepairedText)
{
  const struct {
    const char* name;
    bool (*write)(const Sheets&, std::string&, std::string&);
    const char* file;
  } formats[] = {{"PDF", WritePdfSheets, "labels.pdf"}, {"PostScript", WritePostScriptSheets, "labels.ps"}};
  // Texts whose glyphs every sans-serif face has, so that Ghostscript can
  // give each back as text.
  const std::vector<std::string> texts = {"c\xF4ne.pdf", "\xFF.svg", "a^b %%p %%d %%c ^J", "\xC3\xA9"};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    std::string content, error;
    ASSERT_TRUE(format.write(Labelled(texts), content, error)) << error;
    WriteFile(Path(format.file), content);
    EXPECT_EQ(PagesOf(Path(format.file)), 1);
    const std::string shown = Ghostscript("txtwrite", Path(format.file));
    for (const std::string& text : texts)
      EXPECT_NE(shown.find(SheetLine(text)), std::string::npos) << SheetLine(text) << " not in\n" << shown;
  }
}

// ----------------------------------------------------------------------------
// DXF, read the way R12 readers read it.

// The text of a DXF TEXT entity as an R12 reader shows it, in UTF-8: %%%
// is a percent sign, "^ " a caret, \U+XXXX a UTF-16 unit. False for what
// such a reader would take as a code of its own (%%d, ^J, a lone
// backslash) or any byte that is not ASCII.
bool ReadR12(const std::string& text, std::string& shown)
{
  shown.clear();
  char32_t high = 0; // the first half of a character past U+FFFF
  const auto add = [&](char32_t c) {
    if (c < 0x80) {
      shown += static_cast<char>(c);
    } else if (c < 0x800) {
      shown += static_cast<char>(0xC0 | (c >> 6));
      shown += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      shown += static_cast<char>(0xE0 | (c >> 12));
      shown += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      shown += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      shown += static_cast<char>(0xF0 | (c >> 18));
      shown += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      shown += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      shown += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80 || c < 0x20)
      return false;
    if (text.compare(at, 3, "%%%") == 0) {
      add('%');
      at += 3;
    } else if (text.compare(at, 2, "%%") == 0) {
      return false;
    } else if (c == '^') {
      if (text.compare(at, 2, "^ ") != 0)
        return false;
      add('^');
      at += 2;
    } else if (c == '\\') {
      if (text.compare(at, 3, "\\U+") != 0 || at + 7 > text.size())
        return false;
      const std::string hex = text.substr(at + 3, 4);
      if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return false;
      const char32_t unit = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
      at += 7;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!high)
          return false;
        add(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
        continue;
      }
      add(unit);
    } else {
      add(c);
      ++at;
    }
    if (high)
      return false; // a first half without its second
  }
  return high == 0;
}

// The values of every TEXT entity's group 1 in the DXF `content`, in order.
std::vector<std::string> DxfTextValues(const std::string& content)
{
  std::vector<std::string> values;
  const std::vector<std::string> lines = Lines(content);
  bool in_text = false;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    if (code == 0)
      in_text = lines[i + 1] == "TEXT";
    else if (code == 1 && in_text)
      values.push_back(lines[i + 1]);
  }
  return values;
}

// The texts dxflib's reader gives of a drawing.
struct DxfTexts : DL_CreationAdapter {
  std::vector<std::string> texts;
  void addText(const DL_TextData& data) override { texts.push_back(data.text); }
};

std::vector<std::string> ReadWithDxflib(const std::string& content)
{
  DxfTexts drawing;
  std::istringstream in(content);
  DL_Dxf dxf;
  EXPECT_TRUE(dxf.in(in, &drawing));
  return drawing.texts;
}

TEST(DxfLabels, AreAsciiThatR12ReadersShowAsTheRepairedText)
{
  std::string content, error;
  ASSERT_TRUE(WriteDxfSheets(Labelled(hostile), content, error)) << error;
  for (const char c : content)
    ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "a byte that is not ASCII";
  const std::vector<std::string> values = DxfTextValues(content);
  ASSERT_EQ(values.size(), hostile.size());
  for (size_t k = 0; k < hostile.size(); ++k) {
    std::string shown;
    EXPECT_TRUE(ReadR12(values[k], shown)) << values[k];
    EXPECT_EQ(shown, SheetLine(hostile[k])) << values[k];
  }
  // dxflib's reader passes the text on as the file has it: no code of the
  // file's turns into a character, %%p into a plus-minus sign least of all.
  const std::vector<std::string> read = ReadWithDxflib(content);
  EXPECT_EQ(read, values);
  for (const std::string& text : read) {
    EXPECT_EQ(text.find("\xB1"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC2\xB1"), std::string::npos) << text;
  }
}

TEST(DxfLabels, WriteEachCodeSoThatItPrintsAsItself)
{
  // The forms themselves, which other readers than ours take.
  const struct {
    std::string text, written;
  } cases[] = {
      {"%%p", "%%%%%%p"},
      {"50%", "50%%%"},
      {"^J", "^ J"},
      {"\\U+0041", "\\U+005CU+0041"},
      {"\xC3\xA9", "\\U+00E9"},
      {"c\xF4ne", "c\\U+FFFDne"},
      {"\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases)
    texts.push_back(c.text);
  std::string content, error;
  ASSERT_TRUE(WriteDxfSheets(Labelled(texts), content, error)) << error;
  const std::vector<std::string> values = DxfTextValues(content);
  ASSERT_EQ(values.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(values[k], cases[k].written) << cases[k].text;
}

// ----------------------------------------------------------------------------
// The real program, which writes the output file's name into the design
// line of every page.

// Names as a user may give them, what a file shows of them, and how a DXF
// holds them.
const struct {
  const char* what;
  std::string name, shown, in_dxf;
} names[] = {
    {"Latin-1", "c\xF4ne", "c" + fffd + "ne", "c\\U+FFFDne"},
    {"0xFF", "\xFF", fffd, "\\U+FFFD"},
    {"caret", "a^b", "a^b", "a^ b"},
    {"%%p", "%%p", "%%p", "%%%%%%p"},
    {"%%d", "%%d", "%%d", "%%%%%%d"},
    {"%%c", "%%c", "%%c", "%%%%%%c"},
    {"^J", "^J", "^J", "^ J"},
    {"e acute", "\xC3\xA9", "\xC3\xA9", "\\U+00E9"},
};

class NamedTemplates : public Program {
protected:
  // Writes the template named `name` + `extension` (with `more` options);
  // returns the pages the program says it wrote, or -1.
  int WriteNamed(const std::string& name, const std::string& extension, const std::vector<std::string>& more)
  {
    std::vector<std::string> args = {"30", "20", "8", "30", name + extension, "-noviewer"};
    args.insert(args.end(), more.begin(), more.end());
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines.size(), 2u);
    int pages = -1;
    const std::string head = "Wrote " + name + extension + ": ";
    if (!run.lines.empty() && run.lines[0].rfind(head, 0) == 0)
      pages = std::atoi(run.lines[0].c_str() + head.size());
    EXPECT_GE(pages, 1) << (run.lines.empty() ? "" : run.lines[0]);
    return pages;
  }

  // A plain name for the file `name` + `extension`, which Ghostscript does
  // not take as written.
  std::string Plain(const std::string& name, const std::string& extension) const
  {
    const std::string plain = Path("plain" + extension);
    ::unlink(plain.c_str());
    EXPECT_EQ(::link(Path(name + extension).c_str(), plain.c_str()), 0);
    return plain;
  }
};

TEST_F(NamedTemplates, PdfAndPostScriptAreWrittenWithTheNameRepaired)
{
  const struct {
    const char* extension;
    std::vector<std::string> more;
  } formats[] = {{".pdf", {}}, {".ps", {"-pieces"}}};
  for (const auto& format : formats)
    for (const auto& n : names) {
      SCOPED_TRACE(std::string(n.what) + format.extension);
      const int pages = WriteNamed(n.name, format.extension, format.more);
      const std::string plain = Plain(n.name, format.extension);
      EXPECT_EQ(PagesOf(plain), pages);
      const std::string shown = Ghostscript("txtwrite", plain);
      EXPECT_NE(shown.find(n.shown + format.extension), std::string::npos) << shown;
    }
}

TEST_F(NamedTemplates, SvgIsWellFormedWithTheNameRepaired)
{
  for (const auto& n : names) {
    SCOPED_TRACE(n.what);
    WriteNamed(n.name, ".svg", {});
    const std::vector<std::string> texts = SvgTexts(Read(n.name + ".svg"));
    const auto design = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.find("pelvanor ") != text.npos;
    });
    ASSERT_NE(design, texts.end());
    EXPECT_NE(design->find(n.shown + ".svg"), std::string::npos) << *design;
  }
}

TEST_F(NamedTemplates, DxfHoldsTheNameAsR12ReadersShowIt)
{
  for (const auto& n : names) {
    SCOPED_TRACE(n.what);
    WriteNamed(n.name, ".dxf", {});
    const std::string content = Read(n.name + ".dxf");
    const std::vector<std::string> values = DxfTextValues(content);
    const auto design = std::find_if(values.begin(), values.end(), [](const std::string& text) {
      return text.find("pelvanor ") != text.npos;
    });
    ASSERT_NE(design, values.end());
    EXPECT_NE(design->find(n.in_dxf + ".dxf"), std::string::npos) << *design;
    std::string shown;
    EXPECT_TRUE(ReadR12(*design, shown)) << *design;
    EXPECT_NE(shown.find(n.shown + ".dxf"), std::string::npos) << shown;
    EXPECT_EQ(ReadWithDxflib(content), values);
  }
}

} // namespace
