/*
 * Turns book text into fixed pages of lines and answers the position questions a book screen has
 * about them. layoutDocument walks the chapters and pages of an XML document, has breakText cut
 * each page's text by measured width, and pads with empty lines so that a line's index alone gives
 * its page and spread. The cache keeps one such layout per font. The anchor functions find a place
 * again in another layout, and journalDocument writes a document of the form layoutDocument reads.
 */
#include "game/frontend/BookLayout.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/font/GxFont.h"
#include "tinyxml.h"

namespace booklayout {

namespace {

// Bytes of the UTF-8 character starting at text[at], cut at the end of the text and at a
// missing continuation byte.
size_t characterLength(const unsigned char* text, size_t at, size_t length) {
  // The result is at least 1, so a caller moves on even over a stray byte. A three-byte lead
  // followed by one continuation byte and the end of the text gives 2.
  const unsigned char lead = text[at];
  size_t want = 1;
  if (lead >= 0xF0 && lead <= 0xF7) {
    want = 4;
  } else if (lead >= 0xE0) {
    want = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC0) {
    want = 2;
  }
  size_t n = 1;
  while (n < want && at + n < length && (text[at + n] & 0xC0) == 0x80) ++n;
  return n;
}

// Leaves a full page as it is: 15 lines stay 15 with a multiple of 15, while 17 grow to 30. An
// empty list stays empty.
void appendEmpty(TavArray<TavWString>& lines, uint32_t multiple) {
  while (lines.size() % multiple != 0) lines.add(TavWString());
}

// Slots are created by cacheSlot on first use and owned here; callers get plain pointers that hold
// until releaseCache.
std::unique_ptr<Layout> g_cache[kFontCount];

// Visible characters read ahead at a time while a line is measured.
constexpr size_t kSearchStretch = 256;

}  // namespace

Measure fontMeasure(const GxFont* font) {
  // The returned function keeps the bare font pointer, so the font must outlive it.
  return [font](const std::string& utf8) {
    if (!font) return 0.0f;
    const TavWString text(utf8.c_str(), utf8.size());
    float lowerX = 0.0f, lowerY = 0.0f, upperX = 0.0f, upperY = 0.0f;
    font->getBBox(text, lowerX, lowerY, upperX, upperY);
    const float advance = font->getAdvance(text);
    return advance > upperX - lowerX ? advance : upperX - lowerX;
  };
}

// Each round reads one line in two phases: a cheap estimate over the first few visible characters,
// then real measuring with a binary search. The line is cut after its last space, and reading
// resumes at that place in the source text.
void breakText(const char* text, size_t length, const Measure& measure, const Tick& tick,
               std::vector<std::string>& out) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t at = 0;
  bool afterLineFeed = false;
  std::vector<size_t> ends;    // line sizes after each visible character still to be measured
  std::vector<size_t> breaks;  // line sizes after each control or space character
  while (at < length) {
    if (tick) tick();
    std::string line;
    size_t breakPos = 0;
    if (afterLineFeed) {
      line = "    ";
      breakPos = line.size();
    }
    const size_t indent = line.size();
    int32_t width = 0;
    size_t read = at;
    ends.clear();
    breaks.clear();
    // The estimate: the first visible characters count kEstimateStep pixels each.
    bool ended = false;
    // Six visible characters bring the width to 240, past the limit of 225, so the seventh is the
    // first whose line end is noted for measuring. Shorter lines end here unmeasured.
    while (!ended) {
      if (read >= length) {
        breakPos = line.size();
        ended = true;
        break;
      }
      const unsigned char c = bytes[read];
      if (c <= 32) {
        line.push_back(static_cast<char>(c));
        ++read;
        // The break lies behind the space, so the space stays at the end of this line and does not
        // open the next.
        breakPos = line.size();
        if (c == '\n') ended = true;
        continue;
      }
      const size_t n = characterLength(bytes, read, length);
      line.append(text + read, n);
      read += n;
      if (width >= kEstimateLimit) {
        ends.push_back(line.size());
        break;
      }
      width += kEstimateStep;
    }
    if (!ended) {
      // From here on the line is measured. Its width only grows with each character, so the
      // character at which it first reaches kLineWidth is found by halving a stretch of the
      // characters that follow: a few measures a line where measuring every character took
      // dozens. A stretch ends at a line feed, at the end or after kSearchStretch characters.
      auto reaches = [&](size_t end) {
        const std::string prefix = line.substr(0, end);
        // Rounded to whole pixels, 264.5 already reaches the width. Without a measure nothing
        // does, and lines end only at line feeds or at the end of the text.
        return static_cast<int32_t>(std::lround(measure ? measure(prefix) : 0.0f)) >= kLineWidth;
      };
      size_t low = 0;  // ends before this one were measured below the width
      size_t found = SIZE_MAX;
      bool stretchEnded = false;
      for (;;) {
        while (read < length && ends.size() - low < kSearchStretch) {
          const unsigned char c = bytes[read];
          if (c <= 32) {
            line.push_back(static_cast<char>(c));
            ++read;
            breaks.push_back(line.size());
            if (c == '\n') {
              stretchEnded = true;
              break;
            }
            continue;
          }
          const size_t n = characterLength(bytes, read, length);
          line.append(text + read, n);
          read += n;
          ends.push_back(line.size());
        }
        if (read >= length) stretchEnded = true;
        // Testing the longest prefix first settles a whole stretch with one measure when it still
        // fits.
        if (low < ends.size() && reaches(ends.back())) {
          size_t high = ends.size() - 1;  // the first end that reaches the width is in [low, high]
          while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (reaches(ends[mid])) {
              high = mid;
            } else {
              low = mid + 1;
            }
          }
          found = low;
          break;
        }
        // Every end so far fits, so the next stretch searches only the ends added after them.
        low = ends.size();
        if (stretchEnded) break;
      }
      if (found != SIZE_MAX) {
        // The line ends at that character, after the last space before it.
        const size_t end = ends[found];
        // The breaks are in rising order, so the last match wins. With none, the break noted
        // during the estimate stays in force.
        for (size_t b : breaks) {
          if (b < end) breakPos = b;
        }
        line.resize(end);
      } else {
        breakPos = line.size();
      }
    }
    // No place to break: the line is everything read.
    if (breakPos <= indent && line.size() > indent) breakPos = line.size();
    line.resize(breakPos);
    // The indent never came from the source text, so it is not counted as read. The break always
    // lies beyond it here, so each round consumes at least one byte and the loop ends.
    at += breakPos - indent;
    afterLineFeed = !line.empty() && line.back() == '\n';
    out.push_back(line);
  }
}

void layoutDocument(const TiXmlElement* root, bool titles, const Measure& measure, const Tick& tick, Layout& out) {
  out.lines.clear();
  out.chapters.clear();
  out.textEnds.clear();
  if (root) {
    for (const TiXmlElement* chapter = root->FirstChildElement("chapter"); chapter;
         chapter = chapter->NextSiblingElement("chapter")) {
      Chapter record;
      record.m_iFirstPage = static_cast<int32_t>(out.lines.size() / kSpreadLines);
      const char* name = chapter->Attribute("name");
      record.m_name = TavWString(name ? name : "");
      out.chapters.add(record);
      if (titles) {
        out.lines.add(TavWString());
        out.lines.add(TavWString("     ") + record.m_name);
        out.lines.add(TavWString());
      }
      for (const TiXmlElement* page = chapter->FirstChildElement("page"); page; page = page->NextSiblingElement("page")) {
        const char* text = page->GetText();
        // A page element without text takes up no page.
        if (!text) continue;
        std::vector<std::string> broken;
        breakText(text, std::char_traits<char>::length(text), measure, tick, broken);
        for (const std::string& line : broken) out.lines.add(TavWString(line.c_str(), line.size()));
        // Noted before the padding, so the index is that of the last real line. The indexes rise
        // with each page, which endsText needs for its search.
        if (!broken.empty()) out.textEnds.add(out.lines.size() - 1);
        appendEmpty(out.lines, kPageLines);
      }
    }
  }
  appendEmpty(out.lines, kSpreadLines);
}

Layout* cacheSlot(int32_t fontIndex) {
  if (fontIndex < 0 || fontIndex >= kFontCount) return nullptr;
  if (!g_cache[fontIndex]) g_cache[fontIndex].reset(new Layout());
  return g_cache[fontIndex].get();
}

// Slot 0 stands for the whole cache; lines in the other slots alone do not count.
bool isCacheFilled() { return g_cache[0] && g_cache[0]->lines.size() > 0; }

void releaseCache() {
  for (auto& slot : g_cache) slot.reset();
}

void clearCache() {
  for (auto& slot : g_cache) {
    if (!slot) continue;
    slot->lines.clear();
    slot->chapters.clear();
    slot->textEnds.clear();
  }
}

// Finds the first entry not below index and compares it. With ends 14 and 31, index 20 stops at 31
// and gives false.
bool endsText(const TavArray<uint32_t>& textEnds, uint32_t index) {
  uint32_t low = 0, high = textEnds.size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (textEnds[middle] < index) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < textEnds.size() && textEnds[low] == index;
}

TavWString spreadAnchor(const TavArray<TavWString>& lines, int32_t spread) {
  TavWString text;
  const uint32_t first = static_cast<uint32_t>(spread < 0 ? 0 : spread) * kSpreadLines;
  for (uint32_t k = 0; k < kSpreadLines - 1 && first + k < lines.size(); ++k) text += lines[first + k];
  const uint32_t size = text.length();
  if (size > 100) {
    // 300 characters start at 100, leaving 100 on either side. A spread beyond the last line gives
    // an empty text, for which findAnchorSpread answers 0.
    const int32_t start = static_cast<int32_t>((size - 100) / 2);
    text = text.substring(start, start + 100);
  }
  return text;
}

int32_t findAnchorSpread(const TavArray<TavWString>& lines, const TavWString& anchor) {
  if (anchor.isEmptyString()) return 0;
  // One character less than the anchor is carried over from the pages before, enough to find an
  // anchor that runs across a page border without joining the whole book. Such a match counts for
  // the page on which it ends.
  const uint32_t keep = anchor.length() > 0 ? anchor.length() - 1 : 0;
  TavWString seen;
  for (uint32_t page = 0; page * kPageLines < lines.size(); ++page) {
    if (seen.length() > keep) seen = seen.substring(static_cast<int32_t>(seen.length() - keep));
    for (uint32_t k = 0; k < kPageLines && page * kPageLines + k < lines.size(); ++k) seen += lines[page * kPageLines + k];
    if (seen.find(anchor) >= 0) return static_cast<int32_t>(page / 2);
  }
  return -1;
}

int32_t clampSpread(int32_t spread, int32_t spreadCount) {
  if (spreadCount <= 0 || spread < 0) return 0;
  return spread >= spreadCount ? spreadCount - 1 : spread;
}

int32_t clampFont(int32_t index) { return index < 0 ? 0 : (index >= kFontCount ? kFontCount - 1 : index); }

// Dragging to the right turns back, to the left forward. A distance of exactly 300 does not turn
// yet, and only the height of the end point matters.
int32_t dragTurn(int32_t downX, int32_t x, int32_t y, int32_t page, int32_t pageCount) {
  if (y >= kBottomStripY) return 0;
  if (x - downX > kDragDistance && page > 0) return -1;
  if (downX - x > kDragDistance && page < pageCount - 1) return 1;
  return 0;
}

// The last page lies at the far end, hence the divisor pageCount - 1, which a single page would
// make zero. From 100 with width 200, page 1 of 5 is at 150.
float sliderKnobX(float boundsX, float boundsWidth, int32_t page, int32_t pageCount) {
  if (pageCount <= 1) return boundsX;
  return boundsX + boundsWidth * static_cast<float>(page) / static_cast<float>(pageCount - 1);
}

// The reverse of sliderKnobX: with the same numbers, x = 150 gives 4 * 50 / 200 = 1. Positions
// outside the bounds stop at the first or last page.
float sliderPage(float boundsX, float boundsWidth, float x, int32_t pageCount) {
  if (pageCount <= 1 || !(boundsWidth > 0.0f)) return 0.0f;
  const float page = static_cast<float>(pageCount - 1) * (x - boundsX) / boundsWidth;
  const float last = static_cast<float>(pageCount - 1);
  return page < 0.0f ? 0.0f : (page > last ? last : page);
}

namespace {

void appendEscaped(std::string& out, const TavWString& text) {
  const TavWStringToChar utf8(text);
  // Going byte by byte is enough, since no byte of a multi-byte UTF-8 character equals one of the
  // five escaped ones.
  for (const char* p = utf8.c_str(); *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(*p); break;
    }
  }
}

}  // namespace

std::string journalDocument(const TavWString& title, const std::vector<std::vector<TavWString>>& boards) {
  static const char kSeparator[] = "\n\n\n";
  std::string out = "<Book><chapter name=\"";
  appendEscaped(out, title);
  out += "\">\n<page>\n";
  bool separated = false;
  for (const std::vector<TavWString>& texts : boards) {
    if (texts.empty()) continue;
    for (const TavWString& text : texts) {
      appendEscaped(out, text);
      out += "\n";
    }
    out += kSeparator;
    separated = true;
  }
  // The separator after the last board goes.
  if (separated) out.resize(out.size() - (sizeof(kSeparator) - 1));
  out += "</page></chapter></Book>";
  return out;
}

// breakText makes the second form from a line feed that directly follows another, and the page
// padding makes the first.
bool isBlankJournalLine(const TavWString& line) { return line.isEmptyString() || line == "    \n"; }

std::vector<int32_t> ornamentLines(const TavWString* pageLines, uint32_t count) {
  std::vector<int32_t> out;
  bool entrySeen = false;
  int32_t blanks = 0;
  for (int32_t k = static_cast<int32_t>(count) - 1; k >= 0 && out.size() < 5; --k) {
    if (!isBlankJournalLine(pageLines[k])) {
      entrySeen = true;
      blanks = 0;
      continue;
    }
    if (!entrySeen) continue;
    if (++blanks == 3) {
      out.push_back(k + 1);
      blanks = 0;
    }
  }
  return out;
}

}  // namespace booklayout
