/*
 * Answers the book's questions from a privately loaded game flow and from the profile, through one
 * shared instance that is created on first request and lives until it is released. Constructing it
 * can write to the profile: a chapter whose start is still pending gets its opening unlock flags.
 */
#include "game/frontend/StandinBookMenuHost.h"

#include "game/framework/ProfileManager.h"

namespace {

StandinBookMenuHost* g_pStandin = nullptr;

}  // namespace

StandinBookMenuHost::StandinBookMenuHost() {
  m_flow.loadGameFlowResource();
  const GameFlow::Chapter* chapter = m_flow.getCurrentChapter();
  if (!chapter || !m_flow.isChapterStartPending()) return;
  m_flow.clearChapterStartPending();
  ProfileManager* profile = ProfileManager::getInstance();
  profile->setBool(chapter->id + ".unlocked", true);
  for (const GameFlow::ChapterLocation* location = chapter->firstLocation; location; location = location->next) {
    // The location flag is written either way, so a locked location is stored as false. Scenes are
    // only ever set to true: one with a non-zero min keeps what the profile holds, and one with
    // min 0 is unlocked even inside a locked location.
    profile->setBool(location->id + ".unlocked", !location->lock);
    for (const GameFlow::ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
      if (scene->min == 0) profile->setBool(scene->id + ".unlocked", true);
    }
  }
}

int32_t StandinBookMenuHost::chapterPoints(const GameFlow::Chapter* chapter) {
  ProfileManager* profile = ProfileManager::getInstance();
  int32_t points = 0;
  // A null chapter skips the loop and scores 0.
  for (const GameFlow::ChapterLocation* location = chapter ? chapter->firstLocation : nullptr; location;
       location = location->next) {
    for (const GameFlow::ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
      points += profile->getInt(scene->id + ".iPts");
    }
  }
  return points;
}

BookMenuHost* standinBookMenuHost() {
  if (!g_pStandin) g_pStandin = new StandinBookMenuHost();
  return g_pStandin;
}

void releaseStandinBookMenuHost() {
  // Uninstalled before the delete so that no dangling host stays registered; a different installed
  // host is left in place. A second call does no harm.
  if (getBookMenuHost() == g_pStandin) setBookMenuHost(nullptr);
  delete g_pStandin;
  g_pStandin = nullptr;
}
