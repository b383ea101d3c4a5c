#pragma once
#include <string>
#include <vector>

// Shared set-up of the tavtool commands that read a game data folder the way the game does.

// Parses minCount to maxCount positional arguments in order (positional holds maxCount entries;
// those not given are null) and an optional "-v" anywhere after the subcommand's name. Returns
// the count, or -1 when it is out of range.
int tavtoolParseArgs(int argc, char** argv, const char** positional, int minCount, int maxCount, bool& verbose);

// Parses "DATA ARG [-v]": two positional arguments in order and an optional "-v" anywhere after
// the subcommand's name. Returns false when the count is not two.
bool tavtoolParseDataArgs(int argc, char** argv, const char* positional[2], bool& verbose);

// Sets the engine up on a data folder as the game does: the resource modules and the graphics
// types registered as bytes (RawGraphicsResources.h), the data path set, "default.efs" mounted, the language folder
// "US/" and the engine's XML root tags. Engine log lines go to stderr only with verbose; an entry
// the engine's folder walks leave out (engine/files/FolderWalk.h) is told at once instead, as
// "tavtool COMMAND: WARNING: skipped PATH: CAUSE" (PATH below the data folder), once in the run:
// not when the command's own walk (DataFiles) has named it already. False,
// with "tavtool COMMAND: cannot open the data folder FOLDER: reason" on stderr, when FOLDER is
// not a folder that can be read.
bool tavtoolOpenData(const char* command, const char* folder, bool verbose);

// The engine's "ERROR:" and "WARNING:" log lines since tavtoolOpenData (without their source
// position): what the engine refused or left out while the command loaded data, so a command
// can report it instead of presenting a partial result as complete.
const std::vector<std::string>& tavtoolEngineProblems();

class TavResource;
// Loads the package named by the ResID's first folder ("PACKAGE/FILE") and looks the ResID up
// with the game's fallbacks. Null, with a line on stderr naming the command, when the ResID
// names no package or no resource, or a native file that is not a regular file (a FIFO, a
// device, a folder: tavtoolIsRegularInput).
TavResource* tavtoolLoadResource(const char* command, const char* folder, const char* resID);
