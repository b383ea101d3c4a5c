// The books' text rules: line breaking (estimate, measure, breaks after spaces, cut words,
// indents), the page and spread layout of a book document, the layout cache, the reader's place
// across a layout change, drags, the page slider, clamps of stored values, the journal's
// document and its ornaments.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "game/frontend/BookLayout.h"

namespace {

using namespace booklayout;

// A stub font: a fixed width a byte; counts the measures.
struct StubFont {
  explicit StubFont(float perByte) : width(perByte) {}
  // The function returned holds a pointer to this font, so the font must stay alive and in place
  // while the layout measures with it.
  Measure measure() {
    return [this](const std::string& text) {
      ++measures;
      texts.push_back(text);
      return width * static_cast<float>(text.size());
    };
  }
  // Bytes are counted, not characters: a two-byte letter is twice as wide as an ASCII one.
  float width;
  int measures = 0;
  std::vector<std::string> texts;  // what was measured, in order
};

std::vector<std::string> breakAll(const std::string& text, float perByte = 10.0f) {
  StubFont font(perByte);
  std::vector<std::string> lines;
  breakText(text.data(), text.size(), font.measure(), {}, lines);
  return lines;
}

std::string layoutText(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// Parses the XML and lays it out with a stub font. The white space setting is static in TinyXML:
// it must be set before the parse and stays in force afterwards. If it were on, line feeds and
// runs of blanks in a page would shrink to single spaces.
Layout layoutOf(const std::string& xml, bool titles, float perByte = 10.0f) {
  TiXmlBase::SetCondenseWhiteSpace(false);  // as the resource loader reads books
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  StubFont font(perByte);
  Layout layout;
  layoutDocument(doc.RootElement(), titles, font.measure(), {}, layout);
  return layout;
}

// The width runs out inside "ffff", so the line goes back to the last space, after 25 bytes, and
// the whole word moves to the next line.
TEST(BookLayout, ALineBreaksAfterItsLastSpaceOnceTheWidthReaches265) {
  // 10 px a byte: "aaaa bbbb cccc dddd eeee ffff " is 29 bytes; the 27th byte reaches 270.
  const std::vector<std::string> lines = breakAll("aaaa bbbb cccc dddd eeee ffff gggg");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "aaaa bbbb cccc dddd eeee ");
  EXPECT_EQ(lines[1], "ffff gggg");
}

// Without a space there is nothing to go back to, so the line keeps what was read, including the
// character that reached the limit.
TEST(BookLayout, AWordLongerThanALineIsCutWhereTheWidthRanOut) {
  const std::string word(40, 'x');
  const std::vector<std::string> lines = breakAll(word);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 27u);  // 27 x 10 = 270: the first width not below 265
  EXPECT_EQ(lines[1].size(), 13u);
}

// "ab cdef" has six visible characters, as the space does not count, and so needs no measure. "ab
// cdefgh" has eight, so measuring starts at the seventh.
TEST(BookLayout, TheFirstSixVisibleCharactersOfALineAreEstimatedNotMeasured) {
  StubFont font(1.0f);
  std::vector<std::string> lines;
  const std::string text = "ab cdef";
  breakText(text.data(), text.size(), font.measure(), {}, lines);
  EXPECT_EQ(font.measures, 0);
  const std::string longer = "ab cdefgh";
  breakText(longer.data(), longer.size(), font.measure(), {}, lines);
  EXPECT_GE(font.measures, 1);
  for (const std::string& measured : font.texts) {
    int visible = 0;
    // The cast matters for bytes above 127, which would be negative where char is signed and so
    // would not count as visible.
    for (char c : measured) visible += static_cast<unsigned char>(c) > 32;
    EXPECT_GE(visible, 7) << "measured \"" << measured << "\"";
  }
  // Once measured, a line stays measured (small widths do not go back to the estimate).
  EXPECT_EQ(lines.back(), "ab cdefgh");
}

// The line breaking as the rule reads: every visible character after the estimate measured in
// turn, the line ending at the first one whose width reaches 265. The layout finds the same
// character with fewer measures; this is the oracle it is held to.
std::vector<std::string> breakOneByOne(const std::string& text, const Measure& measure) {
  // Builds one line per round. The variable at marks the first byte of the text not yet given to a
  // line.
  std::vector<std::string> out;
  size_t at = 0;
  bool afterLineFeed = false;
  while (at < text.size()) {
    // The indent after a line feed is not in the text. Its length is remembered, so that it can be
    // left out when the bytes used are counted.
    std::string line = afterLineFeed ? "    " : "";
    const size_t indent = line.size();
    // breakPos is a position in the line, indent included, while read is a position in the text.
    // The two must not be mixed.
    size_t breakPos = indent, read = at;
    int32_t width = 0;
    bool measuring = false;
    while (width < kLineWidth) {
      // When the text runs out, the rest is kept whole; going back to the last space would split
      // off the final word.
      if (read >= text.size()) {
        breakPos = line.size();
        break;
      }
      const unsigned char c = static_cast<unsigned char>(text[read]);
      // Tabs and carriage returns count as blanks too. A blank is taken without a look at the
      // width, so blanks may hang past the limit, and the line may break after any of them. A line
      // feed ends the line at once.
      if (c <= 32) {
        line.push_back(text[read++]);
        breakPos = line.size();
        if (c == '\n') break;
        continue;
      }
      // The lead byte tells how long the character is. The cap keeps a sequence cut off at the end
      // of the text from reading past it.
      size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      n = std::min(n, text.size() - read);
      line.append(text, read, n);
      read += n;
      // Once measuring has begun it goes on, even if the measured width is below the estimate
      // limit, as it can be with a narrow font.
      if (!measuring && width < kEstimateLimit) {
        width += kEstimateStep;
      } else {
        measuring = true;
        // The whole line is measured again, indent included, because kerning makes widths more
        // than a sum of letters. Rounding counts as well: 264.5 becomes 265 and ends the line.
        width = static_cast<int32_t>(std::lround(measure(line)));
      }
    }
    // No blank was met after the indent, so the word is cut here. Without this the line would use
    // up no text and the outer loop would never end.
    if (breakPos <= indent && line.size() > indent) breakPos = line.size();
    line.resize(breakPos);
    // Characters read after the break are not used up; the next line reads them again.
    at += breakPos - indent;
    afterLineFeed = !line.empty() && line.back() == '\n';
    out.push_back(line);
  }
  return out;
}

// A font whose letters differ in width, with a pair that kerns closer, as real faces do.
float proportionalWidth(const std::string& text) {
  // The pair "AV" is 8.25 + 8.25 - 1.5 = 15 wide, less than its letters apart. A longer text is
  // still wider than its beginning, since even the kerned V adds 6.75, so there is one clear first
  // character that reaches the limit.
  float width = 0.0f;
  char previous = 0;
  for (char c : text) {
    width += c == 'm' || c == 'w' ? 13.0f : c == 'i' || c == 'l' ? 4.5f : c == ' ' ? 5.0f : 8.25f;
    if (previous == 'A' && c == 'V') width -= 1.5f;
    previous = c;
  }
  return width;
}

TEST(BookLayout, LinesEndWhereMeasuringEveryCharacterWouldEndThem) {
  std::string longParagraph;
  for (int i = 0; i < 120; ++i) longParagraph += (i % 7 == 0 ? "AVmwil " : "word ");
  // At 13 a letter, 20 letters make 260 and the 21st makes 273, so this word is cut into 33 lines
  // of 21 letters and a last one of 7.
  const std::string longWord(700, 'm');
  const char* const texts[] = {
      "The lamps of the harbour went out one by one, and nobody in the town could say who had put them out.",
      "Short.\nA second paragraph that runs on for rather longer than one line of the page can hold.\n\nThird.",
      "    indented with spaces    and   runs of   blanks     between words   that stretch the line out",
      "\xC3\x84pfel \xC3\xBC""ber \xC3\x96l, M\xC3\xA4nner und Stra\xC3\x9F""en: \xC3\xA9t\xC3\xA9 \xE2\x80\x94 "
      "umlauts and dashes in a line long enough to be broken twice over on one page",
      "tab\tseparated\twords\tand\ra carriage return inside a paragraph that goes on long enough",
      "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV AVAVAV",
  };
  std::vector<std::string> cases(std::begin(texts), std::end(texts));
  cases.push_back(longParagraph);
  cases.push_back(longWord);
  // The lead byte promises three bytes and two are there, so both ways of breaking must stop at
  // the end of the text.
  cases.push_back("ends with a cut sequence \xE2\x82");
  for (const std::string& text : cases) {
    std::vector<std::string> lines;
    breakText(text.data(), text.size(), proportionalWidth, {}, lines);
    EXPECT_EQ(lines, breakOneByOne(text, proportionalWidth)) << text;
  }
}

TEST(BookLayout, ALongParagraphIsBrokenWithAFewMeasuresALine) {
  // Measuring every character after the sixth took some forty measures for each of these lines.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "word ";
  // At 5 a byte the 53rd byte reaches 265, inside the eleventh word, so a line holds ten words.
  // The 1000 bytes make 20 lines, for which the limit below allows 240 measures.
  StubFont font(5.0f);
  std::vector<std::string> lines;
  breakText(text.data(), text.size(), font.measure(), {}, lines);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_LE(font.measures, static_cast<int>(lines.size()) * 12);
}

// The line feed stays on the line it ends. An empty paragraph still gets its indent, which gives
// the line of four spaces and a feed.
TEST(BookLayout, ALineFeedEndsTheLineAndTheNextLineIsIndentedByFourSpaces) {
  const std::vector<std::string> lines = breakAll("One.\nTwo.\n\nThree.");
  const std::vector<std::string> want = {"One.\n", "    Two.\n", "    \n", "    Three."};
  EXPECT_EQ(lines, want);
}

TEST(BookLayout, UTF8CharactersStayWholeAndACutSequenceAtTheEndIsKept) {
  // Two-byte letters at 10 px a byte: a character is never split between lines.
  std::string text;
  // Thirteen of these letters are 260 wide and the fourteenth reaches 280, so the text does need a
  // second line.
  for (int i = 0; i < 20; ++i) text += "\xC3\xA9";
  text += "\xE2\x82";  // cut at the end
  const std::vector<std::string> lines = breakAll(text);
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    // UTF-8 continuation bytes have 10 as their top bits, so this mask finds a line that begins in
    // the middle of a character.
    EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80u) << "a line starts inside a character";
  }
  // The text has no line feed, so no indent was added and the joined lines must give it back byte
  // for byte.
  EXPECT_EQ(joined, text);
}

TEST(BookLayout, ASixteenLinePageElementFillsTwoPagesAndTheNextStartsOnANewPage) {
  std::string page;
  for (int i = 0; i < 16; ++i) page += "Line.\n";
  const Layout layout = layoutOf("<Book><chapter name=\"C\"><page>" + page + "</page><page>Next.</page></chapter></Book>", false);
  ASSERT_EQ(layout.lines.size(), 60u);
  EXPECT_EQ(layoutText(layout.lines[0]), "Line.\n");
  EXPECT_EQ(layoutText(layout.lines[15]), "    Line.\n");
  for (uint32_t i = 16; i < 30; ++i) EXPECT_TRUE(layout.lines[i].isEmptyString()) << i;
  // There is no indent here although the element before ended in a line feed: the indent does not
  // carry over from one page element to the next.
  EXPECT_EQ(layoutText(layout.lines[30]), "Next.");
  ASSERT_EQ(layout.chapters.size(), 1u);
  EXPECT_EQ(layout.chapters[0].m_iFirstPage, 0);
}

TEST(BookLayout, ChapterTitlesAreFiveSpaceLinesBetweenEmptyOnesAndChaptersKnowTheirSpread) {
  const Layout layout = layoutOf(
      "<Book><chapter name=\"One\"><page>Text.</page><note>ignored</note></chapter>"
      "<chapter name=\"Two\"><page>More.</page><page/></chapter></Book>",
      true);
  ASSERT_EQ(layout.lines.size(), 30u);
  EXPECT_TRUE(layout.lines[0].isEmptyString());
  EXPECT_EQ(layoutText(layout.lines[1]), "     One");
  EXPECT_TRUE(layout.lines[2].isEmptyString());
  EXPECT_EQ(layoutText(layout.lines[3]), "Text.");
  // The second chapter starts on line 15 (page 1), inside spread 0.
  EXPECT_EQ(layoutText(layout.lines[16]), "     Two");
  ASSERT_EQ(layout.chapters.size(), 2u);
  EXPECT_EQ(layoutText(layout.chapters[1].m_name), "Two");
  EXPECT_EQ(layout.chapters[1].m_iFirstPage, 0);
  EXPECT_EQ(layout.lines.size() % kSpreadLines, 0u);
}

TEST(BookLayout, NoDocumentGivesNoLines) {
  Layout layout;
  // The measure is an empty one, so a missing root has to be noticed before any text is measured.
  layoutDocument(nullptr, true, {}, {}, layout);
  EXPECT_EQ(layout.lines.size(), 0u);
  EXPECT_EQ(layout.chapters.size(), 0u);
}

TEST(BookLayout, TheCacheHasThreeSlotsAndIsFilledOnceItsFirstHasLines) {
  // The cache is shared by the whole process, so the test empties it first and leaves it empty at
  // the end.
  releaseCache();
  EXPECT_FALSE(isCacheFilled());
  EXPECT_EQ(cacheSlot(-1), nullptr);
  EXPECT_EQ(cacheSlot(3), nullptr);
  ASSERT_NE(cacheSlot(2), nullptr);
  cacheSlot(0)->lines.add(TavWString("x"));
  EXPECT_TRUE(isCacheFilled());
  releaseCache();
  EXPECT_FALSE(isCacheFilled());
}

TEST(BookLayout, TheReaderKeepsTheMiddleOfTheSpreadAcrossAWiderFont) {
  std::string page;
  // The numbers make each stretch of the text unique, so the anchor can match in one place only.
  for (int i = 0; i < 600; ++i) page += "word" + std::to_string(i) + " ";
  const std::string xml = "<Book><chapter name=\"C\"><page>" + page + "</page></chapter></Book>";
  const Layout narrowLayout = layoutOf(xml, true, 6.0f);
  const Layout wideLayout = layoutOf(xml, true, 11.0f);
  ASSERT_GE(narrowLayout.lines.size(), 60u);
  const TavWString anchor = spreadAnchor(narrowLayout.lines, 1);
  EXPECT_EQ(anchor.length(), 100u);
  const int32_t spread = findAnchorSpread(wideLayout.lines, anchor);
  ASSERT_GE(spread, 0);
  // The spread found (with the page before it) holds the anchor.
  TavWString text;
  // Starts one page, 15 lines, before the spread found, since the anchor may begin there and run
  // on into the spread. Spread 0 has no page before it.
  for (uint32_t i = (spread > 0 ? spread * 30 - 15 : 0); i < static_cast<uint32_t>(spread + 1) * 30 && i < wideLayout.lines.size(); ++i)
    text += wideLayout.lines[i];
  EXPECT_GE(text.find(anchor), 0);
  EXPECT_GT(spread, 1);  // wider lines: the same text lies further on
  EXPECT_EQ(findAnchorSpread(wideLayout.lines, TavWString("not in the book")), -1);
}

TEST(BookLayout, StoredValuesAreClampedIntoTheBook) {
  // The last spread is count - 1, so 5 of 3 becomes 2. An empty book gives 0, not -1.
  struct Case {
    int32_t spread, count, want;
  } cases[] = {{5, 3, 2}, {-4, 3, 0}, {0, 0, 0}, {7, 0, 0}, {1, 3, 1}};
  for (const Case& c : cases) EXPECT_EQ(clampSpread(c.spread, c.count), c.want) << c.spread << "/" << c.count;
  EXPECT_EQ(clampFont(-1), 0);
  EXPECT_EQ(clampFont(1), 1);
  EXPECT_EQ(clampFont(3), 2);
}

TEST(BookLayout, OnlyADragOfMoreThan300PixelsAboveTheBottomStripTurns) {
  // The result is the step to take from the current page: 1, -1 or 0.
  struct Case {
    int32_t downX, x, y, page, count, want;
  } cases[] = {
      {700, 399, 300, 1, 3, 1},   // 301 to the left: forward
      {700, 400, 300, 1, 3, 0},   // exactly 300: nothing
      {100, 401, 300, 1, 3, -1},  // 301 to the right: backward
      {100, 401, 300, 0, 3, 0},   // nothing before the first spread
      {700, 399, 300, 2, 3, 0},   // nothing after the last
      {700, 100, 647, 1, 3, 1},   // just above the strip
      {700, 100, 648, 1, 3, 0},   // on the strip (the slider's)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dragTurn(c.downX, c.x, c.y, c.page, c.count), c.want) << c.downX << "->" << c.x << " y " << c.y;
  }
}

TEST(BookLayout, TheSliderSpansThePagesAndASingleSpreadPutsTheKnobAtTheStart) {
  EXPECT_FLOAT_EQ(sliderKnobX(300.0f, 400.0f, 0, 5), 300.0f);
  // The knob stands at start + length * page / (count - 1), here 300 + 400 * 4 / 4. With one
  // spread or none that divisor is no use, hence the cases below.
  EXPECT_FLOAT_EQ(sliderKnobX(300.0f, 400.0f, 4, 5), 700.0f);
  EXPECT_FLOAT_EQ(sliderKnobX(300.0f, 400.0f, 0, 1), 300.0f);
  EXPECT_FLOAT_EQ(sliderKnobX(300.0f, 400.0f, 0, 0), 300.0f);
  // The way back: (500 - 300) / 400 * 4 = 2. A track without length would divide by zero and gives
  // page 0 instead.
  EXPECT_FLOAT_EQ(sliderPage(300.0f, 400.0f, 500.0f, 5), 2.0f);
  EXPECT_FLOAT_EQ(sliderPage(300.0f, 400.0f, 500.0f, 1), 0.0f);
  EXPECT_FLOAT_EQ(sliderPage(300.0f, 0.0f, 500.0f, 5), 0.0f);
}

// The journal

Layout journalLayout(const std::vector<std::vector<TavWString>>& boards, const TavWString& title = TavWString("Journal")) {
  // Goes the whole way from the texts through the XML and the parser to lines, so a character that
  // was not escaped shows up as a parse error. Titles are off, so the chapter name takes no lines.
  const std::string document = journalDocument(title, boards);
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument doc;
  doc.Parse(document.c_str());
  EXPECT_FALSE(doc.Error()) << document;
  StubFont font(10.0f);
  Layout layout;
  layoutDocument(doc.RootElement(), false, font.measure(), {}, layout);
  return layout;
}

TEST(JournalDocument, WithNoFinishedBoardTheDocumentParsesAsAnEmptyChapter) {
  const std::string document = journalDocument(TavWString("Journal"), {});
  EXPECT_EQ(document, "<Book><chapter name=\"Journal\">\n<page>\n</page></chapter></Book>");
  const Layout layout = journalLayout({});
  ASSERT_EQ(layout.chapters.size(), 1u);
  EXPECT_EQ(layout.lines.size(), 0u);  // a page of white space only has no text
}

TEST(JournalDocument, OneBoardGivesItsTextsAsIndentedParagraphs) {
  const Layout layout = journalLayout({{TavWString("First."), TavWString("Second.")}});
  // The line feed after the opening page tag makes this first line, and because of it the first
  // text is already indented.
  EXPECT_EQ(layoutText(layout.lines[0]), "\n");
  EXPECT_EQ(layoutText(layout.lines[1]), "    First.\n");
  EXPECT_EQ(layoutText(layout.lines[2]), "    Second.\n");
  EXPECT_TRUE(layout.lines[3].isEmptyString());
}

TEST(JournalDocument, BoardsAreKeptApartByThreeIndentOnlyLinesAndABoardWithoutTextsAddsNothing) {
  // The empty board in the middle must not bring a gap of its own: there are three blank lines
  // between the texts, not six.
  const Layout layout = journalLayout({{TavWString("One.")}, {}, {TavWString("Two.")}});
  const std::vector<std::string> want = {"\n", "    One.\n", "    \n", "    \n", "    \n", "    Two.\n"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(layoutText(layout.lines[static_cast<uint32_t>(i)]), want[i]) << i;
  EXPECT_TRUE(layout.lines[6].isEmptyString());
}

TEST(JournalDocument, MarkupCharactersInTextsAndTitleAreEscaped) {
  const Layout layout = journalLayout({{TavWString("Salt & <pepper> \"quoted\"")}}, TavWString("Mira's \"Book\" & <co>"));
  ASSERT_EQ(layout.chapters.size(), 1u);
  EXPECT_EQ(layoutText(layout.chapters[0].m_name), "Mira's \"Book\" & <co>");
  std::string text;
  // The text spans two lines: with its indent it is 28 bytes, and the 27th reaches 270, so it
  // breaks before the quoted word. Joining the lines restores it, as no indent follows a break
  // without a line feed.
  for (uint32_t i = 0; i < layout.lines.size(); ++i) text += layoutText(layout.lines[i]);
  EXPECT_NE(text.find("Salt & <pepper> \"quoted\""), std::string::npos) << text;
}

TEST(JournalOrnaments, TwoBoardsOnOnePageGetExactlyOneOrnamentOnTheMiddleBlankLine) {
  const Layout layout = journalLayout({{TavWString("One.")}, {TavWString("Two.")}});
  TavWString page[15];
  for (uint32_t k = 0; k < 15; ++k) page[k] = layout.lines[k];
  const std::vector<int32_t> lines = ornamentLines(page, 15);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], 3);  // lines 2, 3, 4 are the gap
}

TEST(JournalOrnaments, BlankLinesBelowTheLastEntryAndAPageWithoutGapsGetNone) {
  TavWString page[15];
  page[0] = TavWString("\n");
  page[1] = TavWString("    Only.\n");
  EXPECT_TRUE(ornamentLines(page, 15).empty());
  EXPECT_TRUE(isBlankJournalLine(TavWString("    \n")));
  EXPECT_FALSE(isBlankJournalLine(TavWString("\n")));
}

TEST(JournalOrnaments, AtMostFiveOrnamentsOnAPage) {
  TavWString page[30];
  for (uint32_t k = 0; k < 30; ++k) page[k] = (k % 4 == 0) ? TavWString("    x\n") : TavWString("    \n");
  EXPECT_EQ(ornamentLines(page, 30).size(), 5u);
}

}  // namespace
