#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/StringResource.h"
#include "game/framework/LanguageFolder.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/DataFiles.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool string DATA KEY [--language CODE] [-v]: prints the text of a string-table key as the
// game shows it. The language folder is "Loc/CODE/" (without the option the one the game takes on
// a first run, when no language has been chosen; the option is the tool's own, the game takes the
// code from the player's profile). Every package that holds a string table is loaded through the
// resource manager as the game loads it, so a table of the language folder replaces the base
// table of the same ResID; "Common" and "txtUI" first, as at the game's start, then the others by
// name (the screens load them in the order the player reaches them). The tables of other
// languages' folders are not loaded.
//
// The text is the one the game takes from the first loaded table that holds the key (each
// backslash-"n" a line break). When loaded tables hold the key with different texts, which one
// the player sees depends on the screens loaded, so each is printed as "FILE: text" (the file
// as it lies in the data folder), the first table's first. A key no loaded table holds is
// reported on stderr (the game shows "NULL" there) and exits with 1.

namespace {

// The package a table's ResID belongs to: its folder. Game packages are folders; a table in a
// subfolder loads with the folder above it under the same ResID, so loading the table's own
// folder loads it as the game does, without the package's pictures and sounds.
std::string packageOf(const std::string& resID) {
  const size_t slash = resID.rfind('/');
  return slash == std::string::npos ? "" : resID.substr(0, slash);
}

bool startsWithFolder(const std::string& path, const char* folder) {
  const size_t n = std::strlen(folder);
  return lowerAscii(path.substr(0, n)) == lowerAscii(folder) && (path.size() == n || path[n] == '/');
}

// Where in the data folder the table of a ResID was read from, for the chosen language folder.
std::string fileOf(const DataFiles& data, const std::string& languageFolder, const std::string& resID) {
  for (const std::string& path : {languageFolder + resID, resID}) {
    auto listed = data.files.find(lowerAscii(path));
    if (listed != data.files.end()) return listed->second;
  }
  return resID;
}

std::string withLineBreaks(std::string text) {
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
  return text;
}

}  // namespace

static int runString(int argc, char** argv) {
  std::vector<char*> rest;
  const char* language = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--language") == 0) {
      if (i + 1 >= argc || language) return tavtoolUsage(argv[0]);
      language = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(static_cast<int>(rest.size()), rest.data(), positional, verbose)) return tavtoolUsage(argv[0]);
  const char* folder = positional[0];
  const char* key = positional[1];

  if (!tavtoolOpenData("string", folder, verbose)) return 1;
  DataFiles data;
  data.list(folder);
  // What the listing could not follow is left out; the tables elsewhere still answer.
  for (const std::string& problem : data.problems) {
    std::fprintf(stderr, "tavtool string: WARNING: skipped %s\n", problem.c_str());
  }
  if (language && !data.languages.count(language)) {
    std::fprintf(stderr, "tavtool string: %s ships no language \"%s\" (no folder Loc/%s/)\n", folder, language, language);
    return 1;
  }
  const std::string languageFolder = TavWStringToChar(getLanguageFolder(TavWString(language ? language : ""))).c_str();
  const std::string code = languageFolder.substr(4, languageFolder.size() - 5);
  ResourceManager* resources = ResourceManager::getInstance();
  resources->setLanguagePath(TavWString(languageFolder.c_str()));

  // The packages that hold the tables this language loads.
  std::vector<std::string> packages;
  for (const auto& file : data.files) {
    const std::string& path = file.second;
    if (extensionOf(path) != "str") continue;
    if (DataFiles::inLanguageFolder(path) ? path.compare(0, languageFolder.size(), languageFolder) != 0
                                          : !data.languageOf(path).empty() && data.languageOf(path) != code) {
      continue;  // another language's
    }
    const std::string package = packageOf(DataFiles::resIDOf(path));
    if (package.empty()) continue;  // a table beside the packages belongs to none
    bool known = false;
    for (const std::string& p : packages) known = known || lowerAscii(p) == lowerAscii(package);
    if (!known) packages.push_back(package);
  }
  std::stable_sort(packages.begin(), packages.end(), [](const std::string& a, const std::string& b) {
    const int rankA = startsWithFolder(a, "Common") ? 0 : startsWithFolder(a, "txtUI") ? 1 : 2;
    const int rankB = startsWithFolder(b, "Common") ? 0 : startsWithFolder(b, "txtUI") ? 1 : 2;
    return rankA != rankB ? rankA < rankB : a < b;
  });
  for (const std::string& package : packages) resources->loadPackage(TavWString(package.c_str()), false, false);

  // Every loaded table that holds the key with a text, in the order the game searches them.
  struct Found {
    std::string file;
    std::string text;
  };
  std::vector<Found> found;
  const TavWString wideKey(key);
  const TavList<StringResource*>& tables = StringManager::getInstance()->getTables();
  for (auto* node = tables.begin(); node != tables.end(); node = tables.next(node)) {
    if (const char* text = node->value->lookup(wideKey)) {
      found.push_back({fileOf(data, languageFolder, TavWStringToChar(node->value->getResID()).c_str()), text});
    }
  }
  TavWString shown;
  if (!StringManager::getInstance()->getString(wideKey, shown)) {
    std::fprintf(stderr, "tavtool string: no string table of %s holds the key \"%s\" in language %s (the game shows \"NULL\")\n",
                 folder, key, code.c_str());
    return 1;
  }
  bool differ = false;
  for (const Found& f : found) differ = differ || f.text != found.front().text;
  if (!differ) {
    std::printf("%s\n", TavWStringToChar(shown).c_str());
  } else {
    for (const Found& f : found) std::printf("%s: %s\n", f.file.c_str(), withLineBreaks(f.text).c_str());
    std::fprintf(stderr,
                 "tavtool string: %zu tables hold \"%s\" with different texts; the game shows the text of the one "
                 "loaded first (the first line when its screens load them in this order)\n",
                 found.size(), key);
  }
  return 0;
}

TAVTOOL_COMMAND(string, "string DATA KEY [--language CODE] [-v]  print a string-table text as the game shows it", runString);
