#pragma once
// The game's progress saved when the display is gone and the shell cannot end the game as a leave
// does (platform/DisplayLoss.h: the connection to the X server lost). What a leave keeps is kept
// the same way: every screen keeps its work (StateManager::leaveApplication: the hidden-object
// scene in play writes its game into the profile and saves it), then the profile is written.
// Nothing on this path touches X or OpenGL: the screens' leave keeps data only, and the profile
// goes through the file layer; a failed save is only noted (ProfileManager::beginLeave), never
// told in a box. Main thread; the process ends right after.

// True when the profile file was written (false when there is no profile store yet, or its save
// failed).
bool saveProgressWithoutDisplay();
