#pragma once
// The shared back hook: one slot, held by every game screen in turn, with the screen's handler
// of the "back" action and the screen that installed it. A screen installs its handler each
// frame while it is current and clears the slot when it is covered. runBackHook is the one way
// to invoke it; the game's own input does not (no key is bound to "back").
class GameState;

using BackHandler = bool (*)(GameState* owner);

void setBackHook(BackHandler handler, GameState* owner);
// Clears the slot when owner holds it (null: whoever holds it).
void clearBackHook(GameState* owner = nullptr);
BackHandler getBackHook();
GameState* getBackHookOwner();
// Runs the installed handler with its owner; false when none is installed or it did not handle
// the action.
bool runBackHook();
