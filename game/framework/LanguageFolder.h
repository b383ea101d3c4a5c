#pragma once
// The language folder of the data: "Loc/" + language code + "/". The code comes from the player's
// profile, so it is outside input: only a code of letters and digits that names a folder shipped
// under "Loc/" is taken; anything else falls back to the default with a log line. An empty code
// (no language chosen) is the default, silently.
#include <initializer_list>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

constexpr const char* kDefaultLanguage = "US";

// The code to use for the profile's language code.
TavWString resolveLanguageCode(const TavWString& code);
// "Loc/" + resolveLanguageCode(code) + "/".
TavWString getLanguageFolder(const TavWString& code);
// The codes of the shipped languages (the folders below "Loc/" whose names are plain codes), the
// default language first, then the others in the listing's (name) order.
TavArray<TavWString> shippedLanguageCodes();

// Once the resource manager's language folder has changed from previousFolder (a language chosen
// while the game runs), the texts still loaded from the old language are loaded again, each at the
// level it had: every loaded resource of a file below the previous or the new language folder
// that is a string table, or that lies in one of the packages named (texts that screens read
// afresh whenever they lay them out, such as a book's text), is unloaded and its package loaded
// again, so the new folder's file wins and the base package's file stands in where the new
// language has none. Other resources (pictures, sounds, screen files that live screens hold)
// stay; they follow when their screens load them again.
void reloadLanguageTexts(const TavWString& previousFolder, std::initializer_list<const char*> packages);
