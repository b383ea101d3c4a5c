#pragma once
// The language folder of the data: "Loc/" + language code + "/". The code comes from the player's
// profile, so it is outside input: only a code of letters and digits that names a folder shipped
// under "Loc/" is taken; anything else falls back to the default with a log line. An empty code
// (no language chosen) is the default, silently.
#include "engine/core/text/TavWString.h"

constexpr const char* kDefaultLanguage = "US";

// The code to use for the profile's language code.
TavWString resolveLanguageCode(const TavWString& code);
// "Loc/" + resolveLanguageCode(code) + "/".
TavWString getLanguageFolder(const TavWString& code);
