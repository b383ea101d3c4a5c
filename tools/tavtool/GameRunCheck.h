#pragma once
#include <string>
#include <vector>

#include "tools/tavtool/DataFiles.h"

// The part of the data check that follows the game as it runs, from the first screen on, and
// finds what would stop it: a screen that the game cannot build from its data (no state file, a
// state file that does not parse or has no "UIManager" element: the player gets a box and the
// game ends, or, for a file that is not there, an empty screen that never moves on), or a game
// flow entry that names nothing the game can play.
//
// What is followed:
//   - the screens the game always shows (the intro and the main menu) and the game flow
//     "States/GameFlowPart1.xml", which must hold its "GameFlow" element;
//   - the screens the flow names: "push=Class", "minigame=Class:phase", "storyboard=ID" (the
//     story board screen, and the board in the flow), "scene=ID" (the hidden-object scene of the
//     chapter's location that holds the scene), the empty entry (the location book);
//   - the screens the state files name in their UI commands: "push" and the "pushNext=Class"
//     and "nextScene=PATH" values of "setKeyValue", and the state file of a "show"; and the games
//     the location book's buttons launch (a "game=GAME" of their "keyValues");
//   - for each screen reached, the state files the game loads for it by name (those of its result
//     and pause screens with it), from the names the screen classes hold;
//   - for each hidden-object scene of a chapter, the scene file its set-up entry names
//     ("env=" and "merge=": SceneEditor/Environments/ENV/MERGE), and each item of its "itemlist"
//     must be an item of the scene's game layer (an actor with "category" and a difficulty of
//     "easy", "medium" or "hard", whose id begins neither "STATIC" nor "EFFECT");
//   - each item of a scene's game layer must have its picture by the game's own rule
//     (itemPictureFault, game/framework/ItemPicture.h), which ends the scene otherwise: a button's
//     "spriteResource" (its own attribute or one its "inherit" chain gives) is loaded as the game
//     loads it, as a sprite resource with the folder that holds it (atlases in it registering
//     their sub-images), and must give the item's "spriteAnim" (the first animation without
//     one), and each picture the cells of that animation name (for an atlas sub-image, its
//     atlas picture) must be there and decode with the game's decoders. The fault names the
//     scene file, the item's line, the item and the sprite file or the picture; a picture that
//     does not decode has its own line from the media check as well, with the decoder's cause.
// A class name must name a screen the game registers. A file is looked up as the game looks it
// up (".exml" for ".xml", any letter case, the language folders: a file only below "Loc/CODE/"
// must be there in every language). Each fault names the file, the line where there is one, and
// the entry or screen that needs it.

struct CheckFault {
  std::string file;
  int line;  // 0 when the fault is the whole file's
  std::string text;
};

void checkGameRun(const DataFiles& data, std::vector<CheckFault>& faults);

// The screens the game registers (registerGameStates) whose state files the check does not know:
// it could not follow them. Empty when it knows every screen's.
std::vector<std::string> screensWithoutStateFiles();
