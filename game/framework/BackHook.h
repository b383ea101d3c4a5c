#pragma once
// The shared back hook: one slot, held by every game screen in turn, with the screen's handler
// of the "back" action and the screen that installed it. Every screen's update installs the
// screen's default handler (pop one screen) while the slot is empty; the screens with a back
// action of their own (the books, the credits, the main menu, the mini-games, the result
// screen) install theirs each frame while they are current; a covered screen's suspend, the
// intro's resume and a screen's end clear it. runBackHook is the one way to invoke it; the
// game's own input does not (no key is bound to "back").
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
