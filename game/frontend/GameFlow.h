#pragma once
// The game flow: which chapters the game has, which locations each chapter opens, which
// hidden-object scenes and interludes each location holds and when they unlock, what plays by
// itself after a chapter, a location or an interlude, which key items the scenes hide, and which
// story boards exist. Read once from "States/GameFlowPart1.xml" (element "GameFlow" with id
// "GameFlow") into plain records that never change afterwards; all progress lives in the current
// profile's data under keys made of the ids below. The MainMenu holds the model (it derives from
// GameFlow, so the records are MainMenu::Chapter and so on) and other screens read it through
// MainMenu::getInstance.
//
// Values of the file: a flag is true when present with any value but exactly "false"; integers
// go through TavWString::toInt (absent or empty: 0); lists are comma lists (parseStringArray: no
// trimming, ",," gives an empty item, a trailing comma none).
//
// The file is outside input: a missing "GlobalSettings", "SceneSetup", "Locations" or "Chapters",
// no chapter, a chapter without a location, an interlude without "show" or an "extends" naming no
// earlier board is logged and the rest is loaded.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"

class TiXmlElement;

class GameFlow {
public:
  using StringList = TavArray<TavWString>;

  struct ChapterLocation;
  struct ChapterScene;
  struct Interlude;

  struct Chapter {
    TavWString id;
    TavWString groupTitle;           // "grouptitle": the chapter's name on the loading layer
    StringList autoplay;             // opening playlist
    StringList afterward;            // queued when the chapter is completed
    ChapterLocation* firstLocation = nullptr;  // owned chain, file order
    bool noAutoComplete = false;     // the next chapter's autoplay is not queued
  };

  struct ChapterLocation {
    Chapter* chapter = nullptr;      // the owner
    TavWString id;
    int32_t advanceCount = 0;        // found items that complete it (9999: no progress text)
    bool lock = false;               // stays locked when the chapter starts
    StringList keyItemLocations;     // own scenes in each of which a key item must be found
    StringList afterward;            // queued when the location completes
    ChapterScene* firstScene = nullptr;      // owned chain, file order
    Interlude* firstInterlude = nullptr;     // owned chain, file order
    ChapterLocation* next = nullptr;
    StringList keepUnlocked;         // other locations that stay open during its scenes
  };

  struct ChapterScene {
    ChapterLocation* location = nullptr;
    TavWString id;
    int32_t min = 0;                 // the location's found-item total that unlocks it
    int32_t find = 0;                // items to find (the item-list size when there is one)
    TavWString itemList;             // "itemlist" as written, empty when absent
    bool noSave = false;
    TavWString keyItem;              // own "keyItem", else the index entry's, else empty
    ChapterScene* next = nullptr;
  };

  struct Interlude {
    ChapterLocation* location = nullptr;
    TavWString id;
    int32_t min = 0;
    StringList show;                 // playlist entries queued once "min" is reached
    Interlude* next = nullptr;
  };

  // One entry of the location index (for the location book).
  struct Location {
    TavWString id;
    StringList scenes;
  };

  struct StoryShowcase {
    uint8_t shown = 0;               // the story board screen's own state
    TavWString id;
    float time = 0.0f;
    bool fade = false;
  };

  struct StoryBoard {
    TavWString id;
    TavWString chapter;
    TavWString cluePackage;
    float popupDelay = 0.0f;
    bool fade = false;
    TavArray<StoryShowcase> showcases;
    StringList texts;                // string-table keys, file order
  };

  // The flow resource and the element the loader reads.
  static const char* const kFlowPath;

  GameFlow();
  virtual ~GameFlow();
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  // Fetches kFlowPath from the ResourceManager and loads its "GameFlow" element; false (logged,
  // nothing loaded) when the resource or the element is missing.
  bool loadGameFlowResource();
  // Reads the "GameFlow" element into the records (null: logged, nothing loaded). Reads the
  // profile string "currentChapter"; when no chapter matches it, the first chapter becomes
  // current, "currentChapter" and "nextLocation" are stored and the chapter start is left
  // pending (isChapterStartPending) for the progress rules to run. Runs once per object.
  void loadGameFlow(const TiXmlElement* element);

  Chapter* getCurrentChapter() const { return m_pCurrentChapter; }
  ChapterLocation* getCurrentLocation() const { return m_pCurrentLocation; }
  ChapterScene* getCurrentScene() const { return m_pCurrentScene; }
  uint32_t getChapterCount() const { return m_chapters.size(); }
  const TavArray<Chapter*>& getChapters() const { return m_chapters; }
  const TavArray<Location*>& getLocations() const { return m_locations; }
  const TavArray<StoryBoard*>& getStoryBoards() const { return m_storyBoards; }
  StoryBoard* findStoryBoard(const TavWString& id) const;
  // True when the scene id has an index key item or a set-up entry: a playable scene.
  bool hasSceneSetup(const TavWString& sceneId) const;
  // The "KeyValue" texts of the set-up entry of a scene id or state class name, or null.
  const StringList* findSceneSetup(const TavWString& id) const;
  // The index key item of a scene id (empty when none).
  TavWString getSceneKeyItem(const TavWString& sceneId) const;
  // The loader made the first chapter current because the stored one named none: the chapter
  // still has to be started (its locations reset). Cleared by clearChapterStartPending.
  bool isChapterStartPending() const { return m_bChapterStartPending; }
  void clearChapterStartPending() { m_bChapterStartPending = false; }

protected:
  TavArray<Location*> m_locations;                       // owned
  TavMap<TavWString, TavWString> m_sceneKeyItems;        // scene id -> key item
  TavMap<StoryBoard*, TavWString> m_storyBoardMap;       // id -> board (first one wins)
  TavArray<StoryBoard*> m_storyBoards;                   // owned, file order
  TavArray<Chapter*> m_chapters;                         // owned, file order
  TavArray<StringList*> m_sceneSetupLists;               // owned
  TavMap<StringList*, TavWString> m_sceneSetups;         // set-up id -> list (first one wins)
  Chapter* m_pCurrentChapter = nullptr;
  ChapterLocation* m_pCurrentLocation = nullptr;
  ChapterScene* m_pCurrentScene = nullptr;
  bool m_bChapterStartPending = false;

private:
  void loadSceneSetups(const TiXmlElement* settings);
  void loadLocationIndex(const TiXmlElement* settings);
  void loadChapters(const TiXmlElement* chapters, const TavWString& storedChapter);
  void loadLocation(Chapter* chapter, const TiXmlElement* element);
  void loadStoryBoards(const TiXmlElement* chapters);
  void releaseRecords();

  bool m_bLoaded = false;
};
