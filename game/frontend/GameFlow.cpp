/*
 * Turns the game flow XML into linked records and answers look-ups by id. loadGameFlowResource
 * fetches the document and hands its element to loadGameFlow, which reads the global settings
 * first, then the chapters, then the story boards. That order is needed because a scene without
 * its own key item takes it from the index in the settings. Arrays and the chains below each
 * chapter own the records, while the maps only point to them, and releaseRecords frees it all in
 * the destructor.
 */
#include "game/frontend/GameFlow.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/ui/UIParsers.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"

const char* const GameFlow::kFlowPath = "States/GameFlowPart1.xml";

namespace {

const char* attr(const TiXmlElement* element, const char* name) { return element->Attribute(name); }

TavWString textOf(const TiXmlElement* element, const char* name) { return TavWString(attr(element, name)); }

// Present with any value but exactly "false".
bool flagOf(const TiXmlElement* element, const char* name) {
  const char* value = attr(element, name);
  // The comparison is exact, so an empty value or "False" also counts as true.
  return value && std::strcmp(value, "false") != 0;
}

int32_t intOf(const TiXmlElement* element, const char* name) {
  const char* value = attr(element, name);
  return value ? TavWString(value).toInt() : 0;
}

void listOf(const TiXmlElement* element, const char* name, TavArray<TavWString>& out) {
  parseStringArray(attr(element, name), out);
}

// The result goes to "%s" in log messages, where a null pointer would be undefined behaviour.
const char* idText(const TiXmlElement* element) {
  const char* id = attr(element, "id");
  return id ? id : "";
}

// Accepts a null parent and treats it like a missing child: one warning, then null for the caller
// to check.
const TiXmlElement* child(const TiXmlElement* parent, const char* tag, const char* where) {
  const TiXmlElement* found = parent ? parent->FirstChildElement(tag) : nullptr;
  if (!found) logMessage("WARNING: Game flow: no \"%s\" in %s - Skipped", tag, where);
  return found;
}

template <class T>
void deleteChain(T* node) {
  while (node) {
    // The link has to be read before the node that holds it is deleted.
    T* next = node->next;
    delete node;
    node = next;
  }
}

}  // namespace

GameFlow::GameFlow() {}

GameFlow::~GameFlow() { releaseRecords(); }

void GameFlow::releaseRecords() {
  m_locations.deleteAll();
  // The map only borrows the boards, so it is emptied before the array deletes them.
  m_storyBoardMap.clear();
  m_storyBoards.deleteAll();
  for (uint32_t i = 0; i < m_chapters.size(); ++i) {
    Chapter* chapter = m_chapters[i];
    // Deleting a chapter does not free its chain, as the links are raw pointers. Each location's
    // scenes and interludes go first, then the location, and the chapters that hold the chain
    // heads go last.
    ChapterLocation* location = chapter->firstLocation;
    while (location) {
      ChapterLocation* next = location->next;
      deleteChain(location->firstScene);
      deleteChain(location->firstInterlude);
      delete location;
      location = next;
    }
  }
  m_chapters.deleteAll();
  m_sceneSetups.clear();
  m_sceneSetupLists.deleteAll();
  m_sceneKeyItems.clear();
  m_pCurrentChapter = nullptr;
  m_pCurrentLocation = nullptr;
  m_pCurrentScene = nullptr;
}

bool GameFlow::loadGameFlowResource() {
  ResourceManager* resources = ResourceManager::getInstance();
  const TavWString path(kFlowPath);
  // The cast gives null both for a missing resource and for one that is not XML.
  XmlResource* xml = dynamic_cast<XmlResource*>(resources->getResource(path));
  // Without its game flow the menu has nothing to offer: the player is told and the game ends.
  if (!xml) {
    reportScreenDataFailure(path, "is not there: menus xml not available");
    return false;
  }
  const TiXmlDocument* document = xml->getDocument();
  // A document with a parse error is not searched, even if part of its tree was built; the report
  // below tells the two failures apart.
  const TiXmlElement* element = document && !document->Error()
                                    ? xml->getElement(TavWString("GameFlow"), TavWString("GameFlow"))
                                    : nullptr;
  if (!element) {
    reportScreenDataFailure(path, document && document->Error()
                                      ? "does not parse: menus xml not available"
                                      : "has no \"GameFlow\" element: menus xml not available");
  }
  loadGameFlow(element);
  return element != nullptr;
}

// Marks the object as loaded before checking the element, so a null element also uses up the one
// permitted load.
void GameFlow::loadGameFlow(const TiXmlElement* element) {
  TAV_ASSERT_MSG(!m_bLoaded, "The game flow is loaded once");
  m_bLoaded = true;
  m_pCurrentChapter = nullptr;
  if (!element) return;
  const TiXmlElement* settings = child(element, "GlobalSettings", "\"GameFlow\"");
  if (settings) {
    loadSceneSetups(settings);
    loadLocationIndex(settings);
  }
  ProfileManager* profile = ProfileManager::getInstance();
  const TavWString stored = profile->getString(TavWString("currentChapter"));
  const TiXmlElement* chapters = child(element, "Chapters", "\"GameFlow\"");
  if (chapters) loadChapters(chapters, stored);
  // Reached when the profile has no chapter stored, or one whose id is not in the file. The
  // profile is rewritten to match the chapter chosen here, so that the next start finds it.
  if (!m_pCurrentChapter && m_chapters.size() > 0) {
    m_pCurrentChapter = m_chapters[0];
    profile->setString(TavWString("currentChapter"), m_pCurrentChapter->id);
    // A chapter without locations stores an empty next location (logged when it was read).
    profile->setString(TavWString("nextLocation"),
                       m_pCurrentChapter->firstLocation ? m_pCurrentChapter->firstLocation->id : TavWString());
    m_bChapterStartPending = true;
  }
  if (m_chapters.size() == 0) logMessage("WARNING: Game flow: no \"Chapter\" - Nothing to play");
  if (chapters) loadStoryBoards(chapters);
}

void GameFlow::loadSceneSetups(const TiXmlElement* settings) {
  const TiXmlElement* setup = child(settings, "SceneSetup", "\"GlobalSettings\"");
  if (!setup) return;
  for (const TiXmlElement* scene = setup->FirstChildElement("Scene"); scene;
       scene = scene->NextSiblingElement("Scene")) {
    // Each list is owned by m_sceneSetupLists and only referenced by the map. A second list with
    // the same id is not reachable through the map but is still freed.
    StringList* list = new StringList();
    for (const TiXmlElement* kv = scene->FirstChildElement("KeyValue"); kv; kv = kv->NextSiblingElement("KeyValue")) {
      list->add(textOf(kv, "keyValue"));
    }
    m_sceneSetupLists.add(list);
    // TavMap::insert takes the value first and the key second.
    m_sceneSetups.insert(list, textOf(scene, "id"));
  }
}

void GameFlow::loadLocationIndex(const TiXmlElement* settings) {
  const TiXmlElement* locations = child(settings, "Locations", "\"GlobalSettings\"");
  if (!locations) return;
  GameManager* manager = GameManager::getInstance();
  for (const TiXmlElement* element = locations->FirstChildElement("Location"); element;
       element = element->NextSiblingElement("Location")) {
    Location* location = new Location();
    location->id = textOf(element, "id");
    m_locations.add(location);
    for (const TiXmlElement* scene = element->FirstChildElement("Scene"); scene;
         scene = scene->NextSiblingElement("Scene")) {
      const TavWString id = textOf(scene, "id");
      // Stores the key item under the scene id. An empty "keyItem" is stored too, and
      // hasSceneSetup then counts the scene as set up.
      if (const char* key = attr(scene, "keyItem")) m_sceneKeyItems.insert(TavWString(key), id);
      if (const char* avoid = attr(scene, "avoidItems")) {
        // Passed on as one "key=value" text: scene "s1" avoiding "a,b" becomes "s1.avoidList=a,b".
        manager->setKeyValue(id + ".avoidList=" + TavWString(avoid));
      }
      location->scenes.add(id);
    }
  }
}

void GameFlow::loadChapters(const TiXmlElement* chapters, const TavWString& storedChapter) {
  for (const TiXmlElement* element = chapters->FirstChildElement("Chapter"); element;
       element = element->NextSiblingElement("Chapter")) {
    Chapter* chapter = new Chapter();
    chapter->id = textOf(element, "id");
    chapter->groupTitle = textOf(element, "grouptitle");
    listOf(element, "autoplay", chapter->autoplay);
    listOf(element, "afterward", chapter->afterward);
    chapter->noAutoComplete = flagOf(element, "noautocomplete");
    m_chapters.add(chapter);
    // The empty check keeps a fresh profile from matching a chapter that has no id. If two
    // chapters share the stored id, the later one becomes current.
    if (!storedChapter.isEmptyString() && chapter->id == storedChapter) m_pCurrentChapter = chapter;
    for (const TiXmlElement* location = element->FirstChildElement("Location"); location;
         location = location->NextSiblingElement("Location")) {
      loadLocation(chapter, location);
    }
    if (!chapter->firstLocation) {
      logMessage("WARNING: Game flow: chapter \"%s\" has no \"Location\" - It opens nothing", idText(element));
    }
  }
}

void GameFlow::loadLocation(Chapter* chapter, const TiXmlElement* element) {
  ChapterLocation* location = new ChapterLocation();
  location->chapter = chapter;
  location->lock = flagOf(element, "lock");
  location->id = textOf(element, "id");
  location->advanceCount = intOf(element, "advanceCount");
  listOf(element, "keyItemLocations", location->keyItemLocations);
  listOf(element, "afterward", location->afterward);
  listOf(element, "keepUnlocked", location->keepUnlocked);
  // Walks to the null link at the end of the chain and fills it, which keeps file order and needs
  // no special case for the first location.
  ChapterLocation** link = &chapter->firstLocation;
  while (*link) link = &(*link)->next;
  *link = location;

  // Points at the link to fill next: first the head, then the "next" of the interlude just added.
  Interlude** interludeLink = &location->firstInterlude;
  for (const TiXmlElement* e = element->FirstChildElement("Interlude"); e; e = e->NextSiblingElement("Interlude")) {
    Interlude* interlude = new Interlude();
    interlude->location = location;
    interlude->id = textOf(e, "id");
    interlude->min = intOf(e, "min");
    if (!attr(e, "show")) {
      // Only a warning: the interlude is still added to the chain.
      logMessage("WARNING: Game flow: interlude \"%s\" has no \"show\" - It plays nothing", idText(e));
    }
    listOf(e, "show", interlude->show);
    *interludeLink = interlude;
    interludeLink = &interlude->next;
  }

  ChapterScene** sceneLink = &location->firstScene;
  for (const TiXmlElement* e = element->FirstChildElement("Scene"); e; e = e->NextSiblingElement("Scene")) {
    ChapterScene* scene = new ChapterScene();
    scene->location = location;
    scene->id = textOf(e, "id");
    scene->min = intOf(e, "min");
    if (const char* items = attr(e, "itemlist")) {
      scene->itemList = TavWString(items);
      StringList list;
      parseStringArray(items, list);
      // The list decides the count and any "find" attribute is ignored. "a,b,c" gives 3, and
      // "a,,b" also gives 3, because an empty item counts.
      scene->find = static_cast<int32_t>(list.size());
    } else {
      scene->find = intOf(e, "find");
    }
    // An own "keyItem" wins even when it is empty; the index is asked only when the attribute is
    // absent.
    if (const char* key = attr(e, "keyItem")) {
      scene->keyItem = TavWString(key);
    } else {
      scene->keyItem = getSceneKeyItem(scene->id);
    }
    scene->noSave = flagOf(e, "nosave");
    *sceneLink = scene;
    sceneLink = &scene->next;
  }
}

// Builds each board in layers: values inherited through "extends", then the board's own
// attributes, then its "Show" elements. A board enters the map only at the end of its turn, so it
// can extend earlier boards but not itself.
void GameFlow::loadStoryBoards(const TiXmlElement* chapters) {
  for (const TiXmlElement* element = chapters->FirstChildElement("Storyboard"); element;
       element = element->NextSiblingElement("Storyboard")) {
    StoryBoard* board = new StoryBoard();
    board->id = textOf(element, "id");
    if (const char* base = attr(element, "extends")) {
      const StoryBoard* from = findStoryBoard(TavWString(base));
      if (from) {
        // Clue package, delay, fade and showcases are copied, so later changes stay in this board.
        // The base's texts and chapter are not taken over.
        board->cluePackage = from->cluePackage;
        board->popupDelay = from->popupDelay;
        board->fade = from->fade;
        for (uint32_t i = 0; i < from->showcases.size(); ++i) board->showcases.add(from->showcases[i]);
      } else {
        logMessage("WARNING: Game flow: story board \"%s\" extends \"%s\", which no earlier board is - Not inherited",
                   idText(element), base);
      }
    }
    // Overrides the inherited delay only when the attribute is present; fade and clue package
    // below work the same way.
    if (const char* delay = attr(element, "popupDelay")) board->popupDelay = stringToFloat(delay);
    const char* chapter = attr(element, "chapter");
    // Falls back to the board's own id, not to the chapter of the board it extends.
    board->chapter = chapter ? TavWString(chapter) : board->id;
    if (attr(element, "fade")) board->fade = flagOf(element, "fade");
    for (const TiXmlElement* text = element->FirstChildElement("Text"); text; text = text->NextSiblingElement("Text")) {
      board->texts.add(textOf(text, "value"));
    }
    if (const char* package = attr(element, "cluePackage")) board->cluePackage = TavWString(package);
    // These two boards never get a clue package derived from a showcase; theirs comes from the
    // attribute or from the base board.
    const bool ownPackage = !(board->id == "storydirections") && !(board->id == "storyclue");
    for (const TiXmlElement* show = element->FirstChildElement("Show"); show; show = show->NextSiblingElement("Show")) {
      const TavWString id = textOf(show, "id");
      StoryShowcase* showcase = nullptr;
      // Looks for a showcase with this id, inherited or listed earlier in the same board. A match
      // is updated in place and keeps its position.
      for (uint32_t i = board->showcases.size(); i-- > 0;) {
        if (board->showcases[i].id == id) {
          showcase = &board->showcases[i];
          break;
        }
      }
      const bool fade = attr(show, "fade") ? flagOf(show, "fade") : board->fade;
      // A missing "time" means 0, even for an inherited showcase that had another time; likewise a
      // missing "fade" takes the board's value, not the showcase's former one.
      const float time = attr(show, "time") ? TavWString(attr(show, "time")).toFloat() : 0.0f;
      if (showcase) {
        showcase->fade = fade;
        showcase->time = time;
        continue;
      }
      // The first new showcase names the package: "vase" gives "Moneyshots/vase". Later ones find
      // it filled and leave it, as they do an inherited or explicit package. This is why the
      // attribute is read before the loop.
      if (ownPackage && board->cluePackage.isEmptyString()) board->cluePackage = TavWString("Moneyshots/") + id;
      StoryShowcase added;
      added.id = id;
      added.time = time;
      added.fade = fade;
      board->showcases.add(added);
    }
    // With a repeated id, look-ups and "extends" keep finding the first board, while the array
    // lists and owns both.
    m_storyBoardMap.insert(board, board->id);
    m_storyBoards.add(board);
  }
}

GameFlow::StoryBoard* GameFlow::findStoryBoard(const TavWString& id) const {
  auto* node = m_storyBoardMap.find(id);
  return node != m_storyBoardMap.end() ? node->value : nullptr;
}

bool GameFlow::hasSceneSetup(const TavWString& sceneId) const {
  // Tests whether entries exist, not what they contain, so an empty key item or an empty set-up
  // list is enough.
  return m_sceneKeyItems.find(sceneId) != m_sceneKeyItems.end() || m_sceneSetups.find(sceneId) != m_sceneSetups.end();
}

// The list stays owned by this object and must not be used after it is destroyed.
const GameFlow::StringList* GameFlow::findSceneSetup(const TavWString& id) const {
  auto* node = m_sceneSetups.find(id);
  return node != m_sceneSetups.end() ? node->value : nullptr;
}

// Returns a copy. An empty result does not tell a scene without an entry from one whose entry is
// empty.
TavWString GameFlow::getSceneKeyItem(const TavWString& sceneId) const {
  auto* node = m_sceneKeyItems.find(sceneId);
  return node != m_sceneKeyItems.end() ? node->value : TavWString();
}
