/*
 * Polls the resource manager for a screen and, once loading is complete, runs finishLoading before
 * initState, which may therefore use the loaded resources.
 */
#include "game/framework/GameStateBase.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/files/ResourceManager.h"

bool GameStateBase::isLoading() {
  SetHeap heap(kHeapGeneral);
  ResourceManager* resources = ResourceManager::getInstance();
  if (resources->isLoadComplete()) {
    resources->finishLoading();
    TAV_LOG_AT("calling initState");
    initState();
  }
  return !resources->isLoadComplete();
}
