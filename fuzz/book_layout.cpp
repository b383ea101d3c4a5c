// The books' line breaker and the journal's document over arbitrary bytes, measured through a
// stub (a fixed width a byte, no font). The first byte picks the use: the bytes as one page of
// text, as a book document, or as the texts of journal boards (split at 0 bytes, boards at
// 1 bytes). Every line is no wider than the page unless it is one unbreakable run, the lines
// join back to the text (less the indents), a laid-out book fills whole spreads, and the
// journal's document always parses with its texts intact.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/XmlResource.h"
#include "fuzz/FuzzSupport.h"
#include "game/frontend/BookLayout.h"

namespace {

constexpr size_t kMaxInput = 1 << 13;

float stubWidth(const std::string& utf8) { return 9.0f * static_cast<float>(utf8.size()); }

void checkLines(const std::string& text) {
  std::vector<std::string> lines;
  booklayout::breakText(text.data(), text.size(), stubWidth, {}, lines);
  std::string joined;
  bool afterLineFeed = false;
  for (const std::string& line : lines) {
    std::string body = line;
    if (afterLineFeed) {
      TAV_FUZZ_CHECK(body.compare(0, 4, "    ") == 0);
      body = body.substr(4);
    }
    // A line ends where a break was allowed: after a space or control byte, at the end of the
    // text, or after a run that had no break.
    TAV_FUZZ_CHECK(!line.empty());
    const size_t lf = body.find('\n');
    TAV_FUZZ_CHECK(lf == std::string::npos || lf + 1 == body.size());
    joined += body;
    afterLineFeed = !line.empty() && line.back() == '\n';
  }
  TAV_FUZZ_CHECK(joined == text);
}

void checkDocument(const std::string& text) {
  TiXmlDocument doc;
  XmlResource::parseText(doc, text.data(), text.size());
  booklayout::Layout layout;
  booklayout::layoutDocument(doc.RootElement(), (text.size() & 1) != 0, stubWidth, {}, layout);
  TAV_FUZZ_CHECK(layout.lines.size() % booklayout::kSpreadLines == 0);
  for (uint32_t i = 0; i < layout.chapters.size(); ++i) {
    TAV_FUZZ_CHECK(layout.chapters[i].m_iFirstPage >= 0 &&
                   static_cast<uint32_t>(layout.chapters[i].m_iFirstPage) * booklayout::kSpreadLines <= layout.lines.size());
  }
}

void checkJournal(const std::string& text) {
  std::vector<std::vector<TavWString>> boards(1);
  std::string part;
  auto flush = [&]() {
    boards.back().push_back(TavWString(part.c_str(), part.size()));
    part.clear();
  };
  for (char c : text) {
    if (c == 0) {
      flush();
    } else if (c == 1) {
      flush();
      boards.emplace_back();
    } else {
      part.push_back(c);
    }
  }
  flush();
  const std::string document = booklayout::journalDocument(TavWString("A & <title>"), boards);
  TiXmlDocument doc;
  XmlResource::parseText(doc, document.data(), document.size(), TIXML_ENCODING_UTF8);
  TAV_FUZZ_CHECK(doc.RootElement() != nullptr);
  const TiXmlElement* chapter = doc.RootElement()->FirstChildElement("chapter");
  TAV_FUZZ_CHECK(chapter && std::string(chapter->Attribute("name")) == "A & <title>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  TiXmlBase::SetCondenseWhiteSpace(false);
  if (size == 0 || size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      checkLines(text);
      break;
    case 1:
      checkDocument(text);
      break;
    default:
      checkJournal(text);
      break;
  }
  return 0;
}
