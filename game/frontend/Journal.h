#pragma once
// The journal: a story book whose text is written each time it is laid out, from the texts of
// every story board of the game flow the player has finished (board id + ".finished"), in flow
// order, as the entries of one chapter titled by the string "journal". Ornaments
// ("chapter-break-L1".."R5") mark the gaps between boards' entries on a page. It never uses the
// story book's layout cache, always opens at its first spread and keeps its own font size
// ("journal.iFont"). The location book opens it.
#include <string>

#include "game/frontend/StoryBook.h"

class TiXmlDocument;

class Journal : public StoryBook {
public:
  Journal();
  ~Journal() override;

  const char* getClassName() const override { return "Journal"; }
  void load() override;
  void addLayers() override;
  void layoutBook() override;
  void saveCurrentPage() override {}
  int32_t loadCurrentPage() override { return 0; }
  void saveFontIndex() override;
  int32_t loadFontIndex() override;
  const TiXmlElement* loadBookXML() override { return m_pJournalRoot; }

  // The journal's document for the finished boards of the game flow.
  static std::string buildDocument();
  // After the story book's spread: the ornaments of both pages (right first).
  void placeOrnaments();

  void showPage() override;

private:
  const TiXmlElement* m_pJournalRoot;
};
