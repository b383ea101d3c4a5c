/*
 * Writes a book out of the texts of finished story boards and lets the story book code lay it out
 * and show it. layoutBook builds the text, parses it and lends the parsed root to the base class
 * through loadBookXML for the length of that one call. Once the base has filled a spread, showPage
 * reads the shown lines back to find where the ornaments go. The font index is kept in the profile
 * under a key of its own.
 */
#include "game/frontend/Journal.h"

#include <cstdio>

#include <tinyxml.h>

#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/StoryBoardText.h"

namespace {

const char* const kJournalFontKey = "journal.iFont";

}  // namespace

// The text changes as the player finishes boards, so a stored layout could show an older journal.
Journal::Journal() : m_pJournalRoot(nullptr) { m_bUseLayoutCache = false; }

Journal::~Journal() {}

void Journal::load() {
  StoryBook::load();
  ResourceManager::getInstance()->loadPackage(TavWString("txtStory"), false, false);
}

void Journal::addLayers() {
  StoryBook::addLayers();
  if (UIActorText* exitText = dynamic_cast<UIActorText*>(gameActor("exitText"))) exitText->setText(TavWString("Scene_Select"));
}

void Journal::saveFontIndex() {
  if (ProfileManager* profile = ProfileManager::peekInstance())
    profile->setInt(TavWString(kJournalFontKey), m_iFontIndex);
}

int32_t Journal::loadFontIndex() {
  ProfileManager* profile = ProfileManager::peekInstance();
  return profile ? profile->getInt(TavWString(kJournalFontKey)) : 0;
}

std::string Journal::buildDocument() {
  TavWString title;
  if (StringManager* strings = StringManager::peekInstance()) strings->getString(TavWString("journal"), title);
  std::vector<std::vector<TavWString>> boards;
  ProfileManager* profile = ProfileManager::peekInstance();
  TavArray<GameFlow::StoryBoard*> list;
  bookmenu::storyBoards(list);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const GameFlow::StoryBoard* board = list[i];
    // Without a profile nothing counts as finished, and the document is built from an empty list
    // of boards.
    if (!profile || !profile->getBool(board->id + ".finished")) continue;
    std::vector<TavWString> texts;
    StringManager* strings = StringManager::peekInstance();
    for (uint32_t t = 0; t < board->texts.size(); ++t) {
      TavWString text;
      // A board's page may begin with "{...}" blocks, which the board does not show either.
      if (strings) strings->getString(stripBraceBlocks(board->texts[t]), text);
      // Added even when the lookup left it empty, so each text of the board keeps its place.
      texts.push_back(text);
    }
    boards.push_back(texts);
  }
  return booklayout::journalDocument(title, boards);
}

void Journal::layoutBook() {
  const std::string text = buildDocument();
  TiXmlDocument document;
  // Line feeds end paragraphs: they must survive the parse.
  TiXmlBase::SetCondenseWhiteSpace(false);
  XmlResource::parseText(document, text.data(), text.size(), TIXML_ENCODING_UTF8);
  if (document.Error()) logMessage("ERROR: Journal: The journal's document does not parse (%s)", document.ErrorDesc());
  // Points into the local document. It is valid for the base layout below and is set back to null
  // before the document goes out of scope.
  m_pJournalRoot = document.RootElement();
  StoryBook::layoutBook();
  // A whole division: lines that do not fill a spread add nothing to the count.
  m_iPageCount = static_cast<int32_t>(m_pLines->size() / booklayout::kSpreadLines);
  m_pJournalRoot = nullptr;
}

void Journal::placeOrnaments() {
  const char sides[2] = {'R', 'L'};
  for (int32_t s = 0; s < 2; ++s) {
    // The line actors of both pages share one array: 0 to 14 are the left page, 15 to 29 the
    // right.
    const int32_t first = sides[s] == 'L' ? 0 : 15;
    TavWString shown[15];
    for (int32_t k = 0; k < 15; ++k) {
      // A missing actor leaves an empty string in its place, so the indices still match the lines.
      if (UIActorText* actor = m_lineActors[first + k]) shown[k] = actor->getResolvedText();
    }
    const std::vector<int32_t> gaps = booklayout::ornamentLines(shown, 15);
    for (size_t n = 0; n < gaps.size(); ++n) {
      char id[32];
      std::snprintf(id, sizeof(id), "chapter-break-%c%d", sides[s], static_cast<int>(n + 1));
      UIActor* ornament = gameActor(id);
      UIActorText* line = m_lineActors[first + gaps[n]];
      // A page with more gaps than ornaments in the UI leaves the extra gaps unmarked.
      if (!ornament || !line) continue;
      const int32_t size = m_pFont ? m_pFont->getSize() : 0;
      const TavVector2D position = ornament->getUIPosition();
      // Only the height changes. With a font of size 36 the ornament sits 36 / 2 - 5 = 13 below
      // the line's own position; without a font it sits 5 above it.
      ornament->setUIPosition(TavVector2D(position.x, line->getUIPosition().y + static_cast<float>(size / 2 - 5)));
      ornament->show();
    }
  }
}

void Journal::showPage() {
  // The base fills the lines first, because placeOrnaments reads the text they show.
  StoryBook::showPage();
  if (gameLayer()) placeOrnaments();
}
