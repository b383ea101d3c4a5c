/*
 * Keeps one handler and its owner in two variables that are set and cleared as a pair.
 */
#include "game/framework/BackHook.h"

namespace {

BackHandler g_backHook = nullptr;
GameState* g_pBackHookOwner = nullptr;

}  // namespace

void setBackHook(BackHandler handler, GameState* owner) {
  g_backHook = handler;
  g_pBackHookOwner = owner;
}

void clearBackHook(GameState* owner) {
  // A screen that has lost the slot to another must not clear the newer handler.
  if (owner && owner != g_pBackHookOwner) return;
  g_backHook = nullptr;
  g_pBackHookOwner = nullptr;
}

BackHandler getBackHook() { return g_backHook; }
GameState* getBackHookOwner() { return g_pBackHookOwner; }

bool runBackHook() { return g_backHook ? g_backHook(g_pBackHookOwner) : false; }
