// The game-flow loader over arbitrary XML text: the text is parsed as a flow file and its
// "GameFlow" element (or none) loaded. Whatever the file holds, every record links back to its
// owner, each chain ends, the current chapter is one of the chapters (or none when there are
// none), and every board in the map is one of the boards.
#include <tinyxml.h>

#include <string>

#include "engine/files/XmlResource.h"
#include "fuzz/FuzzSupport.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/GameFlow.h"

namespace {

// Inputs beyond this only make the run slow.
constexpr size_t kMaxInput = 1 << 14;
// Chains longer than the input could describe mean a loop.
constexpr uint32_t kMaxChain = kMaxInput;

bool isChapter(const GameFlow& flow, const GameFlow::Chapter* chapter) {
  for (uint32_t i = 0; i < flow.getChapterCount(); ++i) {
    if (flow.getChapters()[i] == chapter) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  if (size > kMaxInput) return 0;
  // No user folder is set: the store never touches a file here.
  ProfileManager::getInstance()->newDocument();
  ProfileManager::getInstance()->applyDefaults();
  TiXmlDocument doc;
  XmlResource::parseText(doc, data, size);
  const TiXmlElement* root = doc.RootElement();
  const TiXmlElement* element = root ? (root->ValueStr() == "GameFlow" ? root : root->FirstChildElement("GameFlow")) : nullptr;
  {
    GameFlow flow;
    flow.loadGameFlow(element);
    TAV_FUZZ_CHECK(flow.getChapterCount() == 0 ? flow.getCurrentChapter() == nullptr
                                               : isChapter(flow, flow.getCurrentChapter()));
    for (uint32_t i = 0; i < flow.getChapterCount(); ++i) {
      const GameFlow::Chapter* chapter = flow.getChapters()[i];
      uint32_t n = 0;
      for (const GameFlow::ChapterLocation* l = chapter->firstLocation; l; l = l->next) {
        TAV_FUZZ_CHECK(l->chapter == chapter && ++n < kMaxChain);
        for (const GameFlow::ChapterScene* s = l->firstScene; s; s = s->next) TAV_FUZZ_CHECK(s->location == l);
        for (const GameFlow::Interlude* it = l->firstInterlude; it; it = it->next) TAV_FUZZ_CHECK(it->location == l);
      }
    }
    for (uint32_t i = 0; i < flow.getStoryBoards().size(); ++i) {
      const GameFlow::StoryBoard* board = flow.findStoryBoard(flow.getStoryBoards()[i]->id);
      bool listed = false;
      for (uint32_t j = 0; j < flow.getStoryBoards().size(); ++j) listed = listed || flow.getStoryBoards()[j] == board;
      TAV_FUZZ_CHECK(listed);
    }
  }
  GameManager::destroyInstance();
  return 0;
}
