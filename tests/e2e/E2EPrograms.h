#pragma once
// The programs the end-to-end tests start. Each is the one built beside the tests unless the
// environment names another build of it: TAV_E2E_GAME, TAV_E2E_SHOWCASE and TAV_E2E_TAVTOOL
// (scripts/test names the build a player runs, so the cases start the shipped game and do not
// wait on a sanitizer-built one; the whole-game run on the packed data keeps the game built
// beside it, so the sanitizers still see a full game).
#include <string>

#include "tests/e2e/E2ESupport.h"

namespace e2e {

inline std::string gamePath() { return programPath("TAV_E2E_GAME", TAV_GAME_PATH); }
inline std::string showcasePath() { return programPath("TAV_E2E_SHOWCASE", TAV_SHOWCASE_PATH); }
inline std::string tavtoolPath() { return programPath("TAV_E2E_TAVTOOL", TAV_TAVTOOL_PATH); }
// The game built beside the tests, whatever the environment names.
inline std::string builtGamePath() { return TAV_GAME_PATH; }

}  // namespace e2e
