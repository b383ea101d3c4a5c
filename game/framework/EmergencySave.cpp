#include "game/framework/EmergencySave.h"

#include "engine/kernel/StateManager.h"
#include "game/framework/ProfileManager.h"

bool saveProgressWithoutDisplay() {
  ProfileManager* profile = ProfileManager::peekInstance();
  // The saves of a leave only note a failure (no box: it would need the display); the line on
  // stderr that ends the process says whether the progress was kept.
  if (profile) profile->beginLeave();
  if (StateManager* states = StateManager::peekInstance()) states->leaveApplication();
  return profile && profile->save();
}
