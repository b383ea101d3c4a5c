#pragma once
// The books' text rules that need no UI: breaking UTF-8 text into lines of the page width,
// laying a book document out into 15-line pages, the layout cache of the story book (one slot
// per book font, filled once and kept for the run), the place-keeping anchor of a font change,
// the page turns of a drag, the page slider, the journal's document and its ornaments.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

class GxFont;
class TiXmlElement;

namespace booklayout {

constexpr int32_t kLineWidth = 265;       // page width in pixels
constexpr int32_t kEstimateLimit = 225;   // below this the width is estimated
constexpr int32_t kEstimateStep = 40;     // estimated pixels per visible character
constexpr uint32_t kPageLines = 15;
constexpr uint32_t kSpreadLines = 30;
constexpr int32_t kFontCount = 3;
constexpr int32_t kDragDistance = 300;
constexpr int32_t kBottomStripY = 648;

// The width of a UTF-8 text in pixels (its bounding box).
using Measure = std::function<float(const std::string& utf8)>;
// The width the books measure a line with in a font: the wider of its bounding box and its
// advance (the page layout wraps by advance, which can pass the box by a pixel or two; the
// wider keeps a justified line on one line). 0 without a font.
Measure fontMeasure(const GxFont* font);
// Called before each line (the loading screen's frame during the cache build); may be empty.
using Tick = std::function<void()>;

struct Chapter {
  int32_t m_iFirstPage = 0;  // the spread at which the chapter starts
  TavWString m_name;
};

struct Layout {
  TavArray<TavWString> lines;  // a multiple of 30 once laid out
  TavArray<Chapter> chapters;
  // The index of each page text's last line, in order: a text that fills its page to the last
  // line is followed by the next text's first line, not by an empty one.
  TavArray<uint32_t> textEnds;
};

// Breaks a UTF-8 text into lines no wider than kLineWidth (trailing spaces and the line feed
// kept in the line); a line after a line feed starts with four spaces. Appends to out.
void breakText(const char* text, size_t length, const Measure& measure, const Tick& tick,
               std::vector<std::string>& out);

// Lays the document out: every "chapter" child (its "name"), with three title lines unless
// titles is false, then each "page" child with text on pages of its own; padded to spreads.
// A null root gives no lines.
void layoutDocument(const TiXmlElement* root, bool titles, const Measure& measure, const Tick& tick, Layout& out);

// The story book's layout cache: slot 0..2 (null for another index).
Layout* cacheSlot(int32_t fontIndex);
bool isCacheFilled();
// Empties every slot (the end of the run, and tests).
void releaseCache();
// Empties the slots' arrays in place (the story's text changed with the language): the next
// story book lays the story out anew, and a book still holding a slot sees empty arrays, never
// freed ones.
void clearCache();

// The middle of a spread's text (its first 29 lines joined; the middle 100 characters when
// longer), which the reader keeps in view across a font change.
TavWString spreadAnchor(const TavArray<TavWString>& lines, int32_t spread);
// The spread of the first page whose text, joined to what came before, holds the anchor; -1
// when none does.
int32_t findAnchorSpread(const TavArray<TavWString>& lines, const TavWString& anchor);

// Whether line `index` is the last line of a page text (textEnds is sorted).
bool endsText(const TavArray<uint32_t>& textEnds, uint32_t index);

// Clamps a stored spread index into 0..spreadCount-1 (0 without spreads).
int32_t clampSpread(int32_t spread, int32_t spreadCount);
// Clamps a font index into 0..2.
int32_t clampFont(int32_t index);

// A drag from (downX, downY) to (x, y): -1 turn backward, 1 forward, 0 none. Only above the
// bottom strip, only beyond kDragDistance, only where there is a page to turn to.
int32_t dragTurn(int32_t downX, int32_t x, int32_t y, int32_t page, int32_t pageCount);

// The slider knob's x for a page (the start with a single spread).
float sliderKnobX(float boundsX, float boundsWidth, int32_t page, int32_t pageCount);
// The fractional page the knob at x points at (0 with a single spread or a zero width).
float sliderPage(float boundsX, float boundsWidth, float x, int32_t pageCount);

// The journal's document: one chapter named title, one page holding each finished board's
// texts, one per paragraph, boards kept apart by three empty paragraphs. Texts and title are
// escaped for XML.
std::string journalDocument(const TavWString& title, const std::vector<std::vector<TavWString>>& boards);

// A blank journal line: empty, or four spaces and a line feed.
bool isBlankJournalLine(const TavWString& line);
// The lines (0..14) of a page whose gap of three blank lines gets an ornament: the middle line
// of each gap between entries, bottom up, at most five.
std::vector<int32_t> ornamentLines(const TavWString* pageLines, uint32_t count);

}  // namespace booklayout
