#pragma once
#include <cstdint>
#include <string>

// The program: main's steps, the fixed OpenGL start-up state and the frame loop.

// The whole program (main calls it): the folders, the data folder's check and the profile
// folder's lock before any window opens, then the shell and its frames. Returns -1 when the
// driver check fails; otherwise it ends through SDLApp::quit (0 for a leave, 1 when the game
// cannot go on), or with 1 (a data folder it cannot start from) or 0 (another game holds the
// profiles) before the shell exists.
int runGame(int argc, char** argv);

// The fixed OpenGL state: clear values, depth test, blending, culling, light model, viewport
// and the unit-square projection with y pointing down.
void initGLState(uint16_t width, uint16_t height);

// Polls SDL's events until the window is closed, running a frame of the shell after each pass
// unless the window is inactive. maxPasses (tests) ends the loop after that many passes
// (0: no limit). Returns the number of frames run.
uint32_t runMainLoop(uint32_t maxPasses = 0);

// main's folder steps: the data folder (from the first argument, else the working folder's
// "Data"), the user folder (the application-data folder's "Velkor Games", else the data folder),
// the cache folder (the temporary folder's "VLR/Cache", else the data folder), each created when
// missing, and the archive "default.efs" of the data folder mounted when it is there.
void setUpFolders(int argc, char** argv);

// The data folder from the command-line argument: trailing backslashes, slashes and double
// quotes dropped, then "/" appended unless nothing is left.
std::string dataPathFromArgument(const char* argument);
// The data folder without an argument: the working folder followed by "/Data/", backslashes
// turned into slashes; empty when the working folder is unknown.
std::string dataPathFromWorkingFolder(const char* workingFolder);
