#include "tools/tavtool/GameRunCheck.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "engine/core/containers/Array.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/image/GxAtlasResource.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/ui/UIParsers.h"
#include "game/framework/GameManager.h"
#include "game/framework/ItemPicture.h"
#include "game/framework/MainGame.h"
#include "game/frontend/BookRules.h"
#include "game/frontend/Credits.h"
#include "game/frontend/GameCompleteAnim.h"
#include "game/frontend/GameFlow.h"
#include "game/frontend/IntroScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ResultScreen.h"
#include "game/frontend/SceneMenu.h"
#include "game/frontend/StoryBoard.h"
#include "game/frontend/StoryBook.h"
#include "game/minigames/DifferenceGame.h"
#include "game/minigames/MemoryGame.h"
#include "game/minigames/PuzzleGame.h"
#include "game/minigames/ThoughtLiberationGame.h"
#include "game/minigames/WordSearchGame.h"
#include "platform/Output.h"
#include "tools/tavtool/MediaCheck.h"

namespace {

// The state files the game loads by name for each screen class it registers, by the names the
// screen classes publish and load them with: its own, the pause screen's and the result
// screens' it pushes. A ShowScreen and a ResultScreen load the file their pusher names; the word
// search's file depends on the language (below). Every registered screen has its row: the check
// refuses to run without one (screensWithoutStateFiles).
struct ScreenFiles {
  const char* screen;
  const char* files[4];
};

const ScreenFiles kScreenFiles[] = {
    {"IntroScreen", {IntroScreen::kStatePath}},
    {"MainMenu", {MainMenu::kStatePath, GameFlow::kFlowPath}},
    {"SceneMenu", {SceneMenu::kDefaultStatePath}},
    {"StoryBook", {StoryBook::kStatePath}},
    {"Journal", {StoryBook::kStatePath}},
    {"Credits", {Credits::kStatePath}},
    {"GameCompleteAnim", {GameCompleteAnim::kStatePath}},
    {"StoryBoard", {StoryBoard::kStatePath}},
    {"ShowScreen", {}},
    {"ResultScreen", {}},
    {"MainGame", {MainGame::kPauseStatePath, ResultScreen::kReplayOrMenuPath, ResultScreen::kSceneContinuePath}},
    {"PuzzleGame", {PuzzleGame::kStatePath, ResultScreen::kContinuePath}},
    {"DifferenceGame", {DifferenceGame::kStatePath, ResultScreen::kContinuePath}},
    {"MemoryGame", {MemoryGame::kStatePath, ResultScreen::kContinuePath}},
    {"ThoughtLiberationGame",
     {ThoughtLiberationGame::kStatePath, ResultScreen::kContinuePath, ResultScreen::kRetryOrContinuePath}},
    {"WordSearchGame", {ResultScreen::kContinuePath}},
};

bool hasStateFiles(const char* screen) {
  for (const ScreenFiles& row : kScreenFiles) {
    if (std::strcmp(row.screen, screen) == 0) return true;
  }
  return false;
}

// Where the hidden-object scenes live (MainGame::getScenePath).
const char* const kEnvironments = "SceneEditor/Environments/";

bool startsWith(const std::string& text, const char* head) { return text.compare(0, std::strlen(head), head) == 0; }

std::string attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// A comma list as the game splits it (parseStringArray: no trimming, ",," an empty item, a
// trailing comma none).
std::vector<std::string> splitList(const std::string& text) {
  TavArray<TavWString> items;
  parseStringArray(text.c_str(), items);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < items.size(); ++i) out.push_back(TavWStringToChar(items[i]).c_str());
  return out;
}

// What reached a screen, in words: "the game flow entry \"scene=x\" of autoplay
// (States/GameFlowPart1.xml:12)".
struct Origin {
  std::string text;
};

// One parsed XML file of the data.
struct Parsed {
  std::string path;  // the file as it lies in the data
  std::unique_ptr<TiXmlDocument> document;
};

class GameRun {
public:
  GameRun(const DataFiles& data, std::vector<CheckFault>& faults) : m_data(data), m_faults(faults) {}

  void run() {
    registerGameStates();
    // The scenes' sprite files load as the game loads them, as sprite resources, and atlases as
    // atlases that register their sub-images (the tool keeps them as bytes otherwise); pictures
    // stay bytes, so their cells have no textures: the check decodes the pictures the cells name
    // itself (pictureProblem).
    unregisterClassFactory(GxSpriteResource::staticClassID());
    new (std::nothrow) ClassFactoryInstance<GxSpriteResource>(GxSpriteResource::staticClassID());
    unregisterClassFactory(GxAtlasResource::staticClassID());
    new (std::nothrow) ClassFactoryInstance<GxAtlasResource>(GxAtlasResource::staticClassID());
    for (const char* screen : {"IntroScreen", "MainMenu"}) reachScreen(screen, {"the game's start"});
    while (!m_pendingScreens.empty()) {
      const std::pair<std::string, Origin> next = m_pendingScreens.front();
      m_pendingScreens.erase(m_pendingScreens.begin());
      checkScreen(next.first, next.second);
    }
    unregisterClassFactory(GxSpriteResource::staticClassID());
    new (std::nothrow) ClassFactoryInstance<RawSpriteResource>(RawSpriteResource::staticClassID());
    unregisterClassFactory(GxAtlasResource::staticClassID());
    new (std::nothrow) ClassFactoryInstance<RawAtlasResource>(RawAtlasResource::staticClassID());
    unregisterGameStates();
  }

private:
  void fault(const std::string& file, int line, const std::string& text) { m_faults.push_back({file, line, text}); }

  // Files

  // The data file the game reads for the name in one language ("" for the base only), or "".
  std::string lookUp(const std::string& name, const std::string& language) const {
    std::vector<std::string> candidates{name};
    if (extensionOf(name) == "xml") candidates.push_back(name.substr(0, name.size() - 3) + "exml");
    const std::string root = language.empty() ? "" : "Loc/" + language + "/";
    for (const std::string& candidate : candidates) {
      auto found = m_data.files.find(lowerAscii(root + candidate));
      if (found != m_data.files.end()) return found->second;
    }
    return "";
  }

  // Reads and parses the file the game reads for the name. Null with a fault naming the file and
  // what needs it when it is not there (in some language), cannot be read or does not parse.
  const Parsed* parseNeeded(const std::string& name, const std::string& neededBy) {
    // A file is reported once, for the first screen or entry that needs it.
    if (!m_named.insert(lowerAscii(name)).second) {
      auto known = m_parsed.find(lowerAscii(name));
      return known != m_parsed.end() && known->second.document ? &known->second : nullptr;
    }
    std::string path = lookUp(name, "");
    if (path.empty()) {
      std::string missingIn;
      for (const std::string& language : m_data.languages) {
        const std::string there = lookUp(name, language);
        if (there.empty()) {
          missingIn += (missingIn.empty() ? "" : ", ") + language;
        } else if (path.empty()) {
          path = there;
        }
      }
      if (path.empty()) {
        fault(name, 0, "is not in the data, and " + neededBy + " loads it");
        return nullptr;
      }
      if (!missingIn.empty()) {
        fault(name, 0, "is not in the data of " + missingIn + " (only below Loc/), and " + neededBy + " loads it");
      }
    }
    Parsed& parsed = m_parsed[lowerAscii(name)];
    parsed.path = path;
    std::string text, cause;
    if (!readDataText(path, text, cause)) {
      fault(path, 0, cause + ", and " + neededBy + " loads it");
      return nullptr;
    }
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document->Error()) {
      fault(path, document->ErrorRow(), neededBy + " cannot be built from it: it does not parse (" +
                                            document->ErrorDesc() + ", column " + std::to_string(document->ErrorCol()) + ")");
      return nullptr;
    }
    parsed.document = std::move(document);
    return &parsed;
  }

  // The document's root element as the engine takes it ("TAV", else "ZRT").
  static const TiXmlElement* rootOf(const Parsed& parsed) {
    const TiXmlElement* root = parsed.document->FirstChildElement(XmlResource::getRootElementName());
    if (!root) root = parsed.document->FirstChildElement(XmlResource::getSecondaryRootElementName());
    return root;
  }

  // The element of that tag (and id, unless empty) as XmlResource::getElement finds it: depth
  // first below the root, then in the files of the root's "Include" elements, each file once.
  const TiXmlElement* findElement(const Parsed& parsed, const char* type, const char* id, std::set<std::string>& visited) {
    if (!visited.insert(lowerAscii(parsed.path)).second) return nullptr;
    const TiXmlElement* root = rootOf(parsed);
    if (!root) return nullptr;
    if (const TiXmlElement* found = findBelow(root, type, id)) return found;
    for (const TiXmlElement* include = root->FirstChildElement("Include"); include;
         include = include->NextSiblingElement("Include")) {
      const std::string file = attribute(include, "file");
      const std::string path = lookUp(file, "");
      if (file.empty() || path.empty() || visited.count(lowerAscii(path))) continue;  // the name check reports it
      const Parsed* included = parseNeeded(file, "the include of " + parsed.path + ":" + std::to_string(include->Row()));
      if (!included) continue;
      if (const TiXmlElement* found = findElement(*included, type, id, visited)) return found;
    }
    return nullptr;
  }

  static const TiXmlElement* findBelow(const TiXmlElement* element, const char* type, const char* id) {
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (child->ValueStr() == type && (!id[0] || attribute(child, "id") == id)) return child;
      if (const TiXmlElement* found = findBelow(child, type, id)) return found;
    }
    return nullptr;
  }

  // A state file as GameState::initFromXML needs it: there, parsed, with its "UIManager" element.
  // The element, or null with a fault.
  const TiXmlElement* loadState(const std::string& name, const std::string& neededBy, const Parsed** out = nullptr) {
    const Parsed* parsed = parseNeeded(name, neededBy);
    if (!parsed) return nullptr;
    std::set<std::string> visited;
    const TiXmlElement* element = findElement(*parsed, "UIManager", "", visited);
    if (!element) {
      fault(parsed->path, 0, "has no \"UIManager\" element, and " + neededBy + " cannot be built without it");
      return nullptr;
    }
    if (out) *out = parsed;
    if (m_followedStates.insert(lowerAscii(parsed->path)).second) followCommands(*parsed, element);
    return element;
  }

  // Screens

  bool isScreen(const std::string& className) const {
    return FactoryManager::getInstance()->getClassFactory(hashString(className.c_str())) != nullptr;
  }

  void reachScreen(const std::string& className, const Origin& origin) {
    if (!m_reachedScreens.insert(className).second) return;
    m_pendingScreens.push_back({className, origin});
  }

  void checkScreen(const std::string& className, const Origin& origin) {
    const std::string neededBy = "the screen " + className + " (" + origin.text + ")";
    for (const ScreenFiles& screen : kScreenFiles) {
      if (className != screen.screen) continue;
      for (const char* file : screen.files) {
        if (!file) continue;
        if (std::strcmp(file, GameFlow::kFlowPath) == 0) {
          checkFlow(neededBy);
        } else {
          loadState(file, neededBy);
        }
      }
    }
    if (className == "WordSearchGame") {
      // The puzzle of the player's language, the default language's when the data has none.
      std::set<std::string> paths;
      for (const std::string& language : m_data.languages) {
        paths.insert(TavWStringToChar(WordSearchGame::puzzlePath(TavWString(language.c_str()))).c_str());
      }
      paths.insert(TavWStringToChar(WordSearchGame::puzzlePath(TavWString())).c_str());
      for (const std::string& path : paths) loadState(path, neededBy);
    }
  }

  // The UI commands of a state file that name screens or state files, and the games the location
  // book's buttons launch ("keyValues" holding "game=GAME": bookLaunchFor).
  void followCommands(const Parsed& parsed, const TiXmlElement* element) {
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      followCommands(parsed, child);
    }
    if (element->Attribute("keyValues")) {
      for (const std::string& keyValue : splitList(attribute(element, "keyValues"))) {
        if (!startsWith(keyValue, "game=")) continue;
        const std::string origin = "the location book's launch \"" + keyValue + "\" (" + parsed.path + ":" +
                                   std::to_string(element->Row()) + ")";
        const std::string className =
            TavWStringToChar(bookLaunchFor(TavWString(keyValue.substr(5).c_str())).className).c_str();
        if (className.empty()) {
          fault(parsed.path, element->Row(), origin + " names no game the book can launch: its button starts nothing");
        } else {
          nameScreen(className, parsed.path, element->Row(), origin);
        }
      }
    }
    if (element->ValueStr() != "UICommand") return;
    const std::string command = attribute(element, "command");
    const std::string param = attribute(element, "param");
    const std::string where = parsed.path + ":" + std::to_string(element->Row());
    const std::string first = param.substr(0, param.find(','));
    if (command == "push") {
      nameScreen(first, parsed.path, element->Row(), "the command \"push " + param + "\" (" + where + ")");
    } else if (command == "show") {
      reachScreen("ShowScreen", {"the command \"show " + param + "\" (" + where + ")"});
      loadState(first, "the command \"show " + param + "\" (" + where + ")");
    } else if (command == "setKeyValue" && startsWith(param, "pushNext=") && param.size() > 9) {
      // An empty "pushNext" brings the menu back after its page turn.
      nameScreen(param.substr(9), parsed.path, element->Row(), "the command \"setKeyValue " + param + "\" (" + where + ")");
    } else if (command == "setKeyValue" && startsWith(param, "nextScene=")) {
      const std::string origin = "the command \"setKeyValue " + param + "\" (" + where + ")";
      reachScreen("SceneMenu", {origin});
      loadState(param.substr(10), "the location book of " + origin);
    }
  }

  void nameScreen(const std::string& className, const std::string& file, int line, const std::string& origin) {
    if (!isScreen(className)) {
      fault(file, line, origin + " names \"" + className + "\", which is no screen of the game: the game halts on it");
      return;
    }
    reachScreen(className, {origin});
  }

  // The game flow

  struct ChapterScene {
    std::string id;
    std::string itemList;
    int line;
  };

  void checkFlow(const std::string& neededBy) {
    const Parsed* parsed = parseNeeded(GameFlow::kFlowPath, neededBy);
    if (!parsed) return;
    std::set<std::string> visited;
    const TiXmlElement* flow = findElement(*parsed, "GameFlow", "GameFlow", visited);
    if (!flow) {
      fault(parsed->path, 0, "has no \"GameFlow\" element with id \"GameFlow\": the main menu has nothing to offer and the game ends");
      return;
    }
    const std::string& file = parsed->path;
    // The scene set-ups: scene id to its "KeyValue" texts (the first entry of an id counts).
    std::map<std::string, std::vector<std::string>> setups;
    std::map<std::string, int> setupLines;
    const TiXmlElement* settings = flow->FirstChildElement("GlobalSettings");
    if (const TiXmlElement* sceneSetup = settings ? settings->FirstChildElement("SceneSetup") : nullptr) {
      for (const TiXmlElement* scene = sceneSetup->FirstChildElement("Scene"); scene; scene = scene->NextSiblingElement("Scene")) {
        const std::string id = attribute(scene, "id");
        if (setups.count(id)) continue;
        std::vector<std::string>& values = setups[id];
        setupLines[id] = scene->Row();
        for (const TiXmlElement* kv = scene->FirstChildElement("KeyValue"); kv; kv = kv->NextSiblingElement("KeyValue")) {
          values.push_back(attribute(kv, "keyValue"));
        }
      }
    }
    std::set<std::string> boards;
    const TiXmlElement* chapters = flow->FirstChildElement("Chapters");
    if (!chapters || !chapters->FirstChildElement("Chapter")) {
      fault(file, flow->Row(), "the game flow holds no chapter: the main menu has nothing to play");
      return;
    }
    for (const TiXmlElement* board = chapters->FirstChildElement("Storyboard"); board; board = board->NextSiblingElement("Storyboard")) {
      boards.insert(attribute(board, "id"));
    }
    for (const TiXmlElement* chapter = chapters->FirstChildElement("Chapter"); chapter; chapter = chapter->NextSiblingElement("Chapter")) {
      const std::string chapterId = attribute(chapter, "id");
      std::map<std::string, ChapterScene> scenes;  // the chapter's scenes by id (the first one)
      for (const TiXmlElement* location = chapter->FirstChildElement("Location"); location;
           location = location->NextSiblingElement("Location")) {
        for (const TiXmlElement* scene = location->FirstChildElement("Scene"); scene; scene = scene->NextSiblingElement("Scene")) {
          const ChapterScene record{attribute(scene, "id"), attribute(scene, "itemlist"), scene->Row()};
          scenes.emplace(record.id, record);
          checkScene(file, record, setups, setupLines, scene->Attribute("itemlist") != nullptr);
        }
      }
      const auto playlist = [&](const TiXmlElement* element, const char* name) {
        if (!element->Attribute(name)) return;
        for (const std::string& entry : splitList(attribute(element, name))) {
          checkEntry(file, element->Row(), name, entry, chapterId, scenes, boards);
        }
      };
      playlist(chapter, "autoplay");
      playlist(chapter, "afterward");
      for (const TiXmlElement* location = chapter->FirstChildElement("Location"); location;
           location = location->NextSiblingElement("Location")) {
        playlist(location, "afterward");
        for (const TiXmlElement* interlude = location->FirstChildElement("Interlude"); interlude;
             interlude = interlude->NextSiblingElement("Interlude")) {
          playlist(interlude, "show");
        }
      }
    }
  }

  void checkEntry(const std::string& file, int line, const char* list, const std::string& entry, const std::string& chapterId,
                  const std::map<std::string, ChapterScene>& scenes, const std::set<std::string>& boards) {
    const std::string origin = "the game flow entry \"" + entry + "\" of " + list + " (" + file + ":" + std::to_string(line) + ")";
    if (entry.empty()) {
      reachScreen("SceneMenu", {"the empty game flow entry of " + std::string(list) + " (" + file + ":" + std::to_string(line) + ")"});
      return;
    }
    if (entry == "pop" || entry == "skipChapter") return;
    const size_t equals = entry.find('=');
    const std::string kind = entry.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
    if (kind == "storyboard") {
      if (!boards.count(value)) fault(file, line, origin + " names the story board \"" + value + "\", which the game flow does not hold");
      reachScreen("StoryBoard", {origin});
    } else if (kind == "minigame" || kind == "push") {
      nameScreen(kind == "minigame" ? value.substr(0, value.find(':')) : value, file, line, origin);
    } else if (kind == "scene") {
      if (!scenes.count(value)) {
        fault(file, line, origin + " names the scene \"" + value + "\", which no location of the chapter \"" + chapterId +
                              "\" holds: the game passes over it");
        return;
      }
      reachScreen("MainGame", {origin});
    } else {
      fault(file, line, origin + " is no kind of entry the game plays: it passes over it");
    }
  }

  // A hidden-object scene of a chapter: its set-up names the scene file, and the file holds
  // every item of the scene's list.
  void checkScene(const std::string& file, const ChapterScene& scene, const std::map<std::string, std::vector<std::string>>& setups,
                  const std::map<std::string, int>& setupLines, bool hasItemList) {
    const std::string origin = "the scene \"" + scene.id + "\" (" + file + ":" + std::to_string(scene.line) + ")";
    reachScreen("MainGame", {origin});
    std::string env, merge;
    auto setup = setups.find(scene.id);
    if (setup != setups.end()) {
      for (const std::string& keyValue : setup->second) {
        if (startsWith(keyValue, "env=")) env = keyValue.substr(4);
        if (startsWith(keyValue, "merge=")) merge = keyValue.substr(6);
      }
    }
    if (env.empty() || merge.empty()) {
      const int line = setup != setups.end() ? setupLines.at(scene.id) : scene.line;
      fault(file, line, origin + " has no set-up entry with \"env=\" and \"merge=\" values: the game has no scene file to load for it");
      return;
    }
    const Parsed* parsed = nullptr;
    if (!loadState(kEnvironments + env + "/" + merge, origin, &parsed)) return;
    // The items of the scene's game layer.
    std::set<std::string> visited;
    const TiXmlElement* layer = findElement(*parsed, "UILayer", "GameLayer", visited);
    std::vector<const TiXmlElement*> items;
    if (layer) collectItems(layer, items);
    if (m_pictureChecked.insert(lowerAscii(parsed->path)).second) {
      for (const TiXmlElement* item : items) checkItemPicture(*parsed, item);
    }
    if (!hasItemList) return;
    std::set<std::string> categories;
    for (const TiXmlElement* item : items) categories.insert(attribute(item, "category"));
    for (const std::string& item : splitList(scene.itemList)) {
      if (!categories.count(item)) {
        fault(file, scene.line, origin + " lists the item \"" + item + "\", which the game layer of " + parsed->path +
                                    " does not hold");
      }
    }
  }

  // The item actors below the element (MainGame::buildFindList's rule).
  static void collectItems(const TiXmlElement* element, std::vector<const TiXmlElement*>& items) {
    for (const TiXmlElement* actor = element->FirstChildElement(); actor; actor = actor->NextSiblingElement()) {
      const std::string id = attribute(actor, "id");
      const std::string difficulty = attribute(actor, "difficulty");
      if (actor->Attribute("category") && !startsWith(id, "STATIC") && !startsWith(id, "EFFECT") &&
          (difficulty == "easy" || difficulty == "medium" || difficulty == "hard")) {
        items.push_back(actor);
      }
      collectItems(actor, items);
    }
  }

  // An attribute of a UI actor as the UI loader gives it: the element's own, else that of the
  // "UIActor" element its "inherit" names (and so on up the chain); "" when none has it.
  std::string actorAttribute(const Parsed& parsed, const TiXmlElement* actor, const char* name) {
    std::set<const TiXmlElement*> chain;
    while (actor && chain.insert(actor).second) {
      if (const char* value = actor->Attribute(name)) return value;
      const std::string base = attribute(actor, "inherit");
      if (base.empty()) break;
      std::set<std::string> visited;
      actor = findElement(parsed, "UIActor", base.c_str(), visited);
    }
    return "";
  }

  // The scene item's picture, judged by the game's own rule (itemPictureFault) on the sprite file
  // loaded as the game loads it. Only a button draws a sprite. A picture of the item's animation
  // that does not decode is reported here for the item, and for itself with the decoder's cause
  // by the media check.
  void checkItemPicture(const Parsed& parsed, const TiXmlElement* item) {
    if (hashString(attribute(item, "class").c_str()) != hashString("UIActorButton")) return;
    const std::string file = actorAttribute(parsed, item, "spriteResource");
    const std::string anim = actorAttribute(parsed, item, "spriteAnim");
    const ItemPictureFault cause =
        itemPictureFault(TavWString(file.c_str()), TavWString(anim.c_str()), loadSprites(file),
                         [this](const TavWString& picture) { return pictureProblem(picture); });
    if (cause.isNone()) return;
    fault(parsed.path, item->Row(), "the item \"" + attribute(item, "id") + "\" has no picture: " +
                                        TavWStringToChar(cause.description).c_str() + ": the game ends the scene on it");
  }

  // What the game would hold of a picture, in the rule's words (heldPictureProblem): the tool
  // holds its bytes, so the picture is decoded as the game decodes it (checkPicture) once.
  TavWString pictureProblem(const TavWString& picture) {
    const std::string name = TavWStringToChar(picture).c_str();
    auto known = m_pictureProblems.find(lowerAscii(name));
    if (known != m_pictureProblems.end()) return TavWString(known->second.c_str());
    std::string problem;
    const DataResource* bytes = dynamic_cast<const DataResource*>(ResourceManager::getInstance()->getResource(picture));
    if (!bytes || !bytes->getData()) {
      problem = "is missing or empty";
    } else if (RawImageResource::staticClassID() != bytes->getClassID()) {
      problem = "is not a picture";
    } else {
      // The file found (a fallback's, such as ".jp2" for ".png", with its own decoder); its
      // decoder's cause is the media check's line for it.
      const std::string found = TavWStringToChar(bytes->getResID()).c_str();
      const bool muted = platformIsOutputMuted();
      platformSetOutputMuted(true);
      const std::string cause = checkPicture(found, bytes->getData(), bytes->getDataSize(), extensionOf(found));
      platformSetOutputMuted(muted);
      if (!cause.empty()) problem = "does not decode";
    }
    m_pictureProblems[lowerAscii(name)] = problem;
    return TavWString(problem.c_str());
  }

  // The sprite resource the game holds under the ResID once the folder that holds the file is
  // loaded (the scene's resource groups are folders of this kind), or null.
  static const GxSpriteResource* loadSprites(std::string file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    // A name outside the data is never loaded (the name check reports it).
    const std::string padded = "/" + file + "/";
    const size_t slash = file.rfind('/');
    if (file.empty() || file[0] == '/' || padded.find("/../") != std::string::npos || slash == std::string::npos) {
      return nullptr;
    }
    ResourceManager* manager = ResourceManager::getInstance();
    const TavWString resID(file.c_str());
    // A file loaded before as bytes is loaded again as a sprite resource.
    TavResource* held = manager->getResource(resID);
    if (!dynamic_cast<GxSpriteResource*>(held)) {
      if (held) manager->unloadResource(resID);
      // The pictures stay bytes here, so to the sprite resources every cell's picture is missing:
      // those lines say nothing of the data and are kept out of the verbose output.
      const bool muted = platformIsOutputMuted();
      platformSetOutputMuted(true);
      manager->loadPackage(TavWString(file.substr(0, slash).c_str()), false, false);
      manager->finishLoading();
      platformSetOutputMuted(muted);
    }
    return dynamic_cast<GxSpriteResource*>(manager->getResource(resID));
  }

  const DataFiles& m_data;
  std::vector<CheckFault>& m_faults;
  std::set<std::string> m_named;                   // lower-case names looked up
  std::map<std::string, Parsed> m_parsed;          // by lower-case name; no document when it failed
  std::set<std::string> m_followedStates;          // lower-case paths whose commands were followed
  std::set<std::string> m_pictureChecked;          // lower-case scene files whose items were judged
  std::map<std::string, std::string> m_pictureProblems;  // by lower-case picture name: "" when it decodes
  std::set<std::string> m_reachedScreens;
  std::vector<std::pair<std::string, Origin>> m_pendingScreens;
};

}  // namespace

std::vector<std::string> screensWithoutStateFiles() {
  std::vector<std::string> missing;
  registerGameStates();
  for (size_t i = 0; const char* screen = gameStateName(i); ++i) {
    if (!hasStateFiles(screen)) missing.push_back(screen);
  }
  unregisterGameStates();
  return missing;
}

void checkGameRun(const DataFiles& data, std::vector<CheckFault>& faults) {
  GameRun run(data, faults);
  run.run();
}
