#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/DataFiles.h"
#include "tools/tavtool/GameRunCheck.h"
#include "tools/tavtool/MediaCheck.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool check DATA [-v]: the data check. Reads the data folder as the game does (the native
// files and the members of its "default.efs"; ".exml" files deciphered) and reports, one line
// each as "FILE:LINE: fault", and exits with 1 when there is any:
//   - an XML file (".xml", ".exml", ".sprite", ".bsprite", ".font", ".atlas") or a string table
//     (".str") that does not parse; a table without its strings element, an entry without "id",
//     a key held twice by one table;
//   - a string key that the data's XML uses and that a shipped language lacks. The shipped
//     languages are the folders below "Loc/". A language loads the tables the resource manager
//     loads with its language folder: those below "Loc/<code>/", those of a package folder named
//     by the code (such as "WordSearchMG/<code>/"), and every other table except one whose ResID
//     the language folder holds too (the language's table is loaded in its place). A key held only
//     by such a replaced table is missing in that language; both files are named. An XML file
//     below a language folder is checked against its own language, any other against every
//     language. Keys are the values of the text attributes "text", "tooltip" and
//     "disabled-tooltip" (not "$" literals, nor "${name}" game values), a scene button's
//     "sceneTitle", a chapter's "grouptitle", a story board's "Text" values (after their "{...}"
//     blocks), a scene's "itemlist" and its items' "category", and the credits' "#" entries and
//     section titles;
//   - a key of one language's tables that another language's tables lack, and a key of a base
//     table that the table replacing it in a language lacks;
//   - a picture, sound, movie or TrueType font that the game's own code cannot use to its end
//     (MediaCheck.h: decoded to pixels, decoded to the last sample, played to the last picture,
//     glyphs rendered), and a font description whose fonts the engine cannot all build;
//   - a file that a data file names (an attribute value with a folder and the extension of a
//     picture, sprite, sound, movie, font, effect, model or XML file; an atlas's pictures beside
//     it) that is not in the data, with the game's fallbacks (".png" as ".jp2", ".xml" as
//     ".exml", any case) and the language folders;
//   - what stops the game on its way through the data (GameRunCheck.h): a state file of a screen
//     the game reaches, or the game flow, that is not there, does not parse or lacks its element;
//     a flow entry or UI command that names no screen, scene or story board the game has; a
//     scene's item list naming an item the scene does not hold; a scene's item without its
//     picture (the sprite file or its animation missing, or a picture of that animation missing
//     or not decoding: then beside the picture's own line), judged by the game's own rule;
//   - an entry of the data folder that is no regular file (a FIFO, a device), or that the walk
//     cannot follow (engine/files/FolderWalk.h: a link to nothing, a loop of links, a link to a
//     folder that holds it, a folder that cannot be read), named once on the entry itself.
// The folder "source/" (the inputs of the built archive and encrypted files) is not read.

namespace {

bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

using Fault = CheckFault;

// One string table: its keys and the line of each.
struct Table {
  std::string path;
  std::string language;  // "" for a table of every language
  std::string resID;     // lower case, as the resource manager keys it
  bool replacing;        // lies in a language folder "Loc/<code>/", in place of the base table
  std::map<std::string, int> keys;
};

// A key an XML file uses.
struct KeyUse {
  std::string key;
  int line;
  std::string attribute;
};

class DataCheck {
public:
  explicit DataCheck(const std::string& folder) : m_folder(folder) {}

  int run() {
    // A screen the check cannot follow would pass unchecked: no verdict is better than a false one.
    const std::vector<std::string> unknown = screensWithoutStateFiles();
    for (const std::string& screen : unknown) {
      std::fprintf(stderr, "tavtool check: the check does not know the state files of the screen %s, which the game registers\n",
                   screen.c_str());
    }
    if (!unknown.empty()) return 1;
    m_data.list(m_folder);
    for (const std::string& problem : m_data.problems) {
      const size_t colon = problem.find(": ");
      m_faults.push_back({problem.substr(0, colon), 0, problem.substr(colon + 2)});
    }
    const std::map<std::string, std::string>& files = m_data.files;
    std::vector<std::string> atlases;
    for (const auto& file : files) {
      if (extensionOf(file.second) == "atlas") atlases.push_back(file.second);
    }
    for (const std::string& atlas : atlases) registerAtlasImages(atlas);
    for (const auto& file : files) {
      const std::string extension = extensionOf(file.second);
      if (extension == "str") readTable(file.second);
    }
    for (const auto& file : files) {
      const std::string extension = extensionOf(file.second);
      if (extension == "xml" || extension == "exml" || extension == "sprite" || extension == "bsprite" ||
          extension == "font" || extension == "atlas") {
        checkXml(file.second);
      }
    }
    checkLanguagesAgree();
    checkGameRun(m_data, m_faults);
    checkMedia();
    addEngineLinesOnOtherFiles();
    std::sort(m_faults.begin(), m_faults.end(), [](const Fault& a, const Fault& b) {
      return a.file != b.file ? a.file < b.file : a.line != b.line ? a.line < b.line : a.text < b.text;
    });
    m_faults.erase(std::unique(m_faults.begin(), m_faults.end(),
                               [](const Fault& a, const Fault& b) {
                                 return a.file == b.file && a.line == b.line && a.text == b.text;
                               }),
                   m_faults.end());
    for (const Fault& f : m_faults) std::printf("%s:%d: %s\n", f.file.c_str(), f.line, f.text.c_str());
    if (m_data.languages.empty()) {
      std::printf("%s: no language folder below Loc/\n", m_folder.c_str());
      return 1;
    }
    if (!m_faults.empty()) {
      std::fprintf(stderr, "tavtool check: %zu fault%s in %s\n", m_faults.size(), m_faults.size() == 1 ? "" : "s",
                   m_folder.c_str());
      return 1;
    }
    std::string languages;
    for (const std::string& code : m_data.languages) languages += (languages.empty() ? "" : ", ") + code;
    std::printf("%s: %zu files, %zu string tables, languages %s: no faults\n", m_folder.c_str(), files.size(),
                m_tables.size(), languages.c_str());
    return 0;
  }

private:
  void addFile(const std::string& path) {
    if (!path.empty()) m_data.files.emplace(lowerAscii(path), path);
  }

  // Reading

  // The file's text as the game reads it (readDataText); false with a fault when it cannot be read.
  bool readText(const std::string& path, std::string& out) {
    std::string cause;
    if (readDataText(path, out, cause)) return true;
    m_faults.push_back({path, 0, cause});
    return false;
  }

  bool parse(const std::string& path, TiXmlDocument& document) {
    std::string text;
    if (!readText(path, text)) return false;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
      m_faults.push_back({path, document.ErrorRow(), std::string("does not parse: ") + document.ErrorDesc() +
                                                         " (column " + std::to_string(document.ErrorCol()) + ")"});
      return false;
    }
    if (!document.RootElement()) {
      m_faults.push_back({path, 0, "has no root element"});
      return false;
    }
    return true;
  }

  std::string languageOf(const std::string& path) const { return m_data.languageOf(path); }

  // An atlas's sub-images are pictures of their own: "<name>.png" in the parent of the atlas's
  // folder, as the atlas registers them.
  void registerAtlasImages(const std::string& path) {
    TiXmlDocument document;
    std::string text;
    if (!readText(path, text)) return;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error() || !document.RootElement()) return;  // reported when the atlas is checked
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    const size_t up = folder.rfind('/');
    const std::string parent = up == std::string::npos ? "" : folder.substr(0, up + 1);
    for (const TiXmlElement* image = document.RootElement()->FirstChildElement(); image;
         image = image->NextSiblingElement()) {
      for (const TiXmlElement* sub = image->FirstChildElement(); sub; sub = sub->NextSiblingElement()) {
        if (const char* name = sub->Attribute("name")) {
          addFile(parent + name + ".png");
          m_atlasImages.insert(lowerAscii(parent + name + ".png"));
        }
      }
    }
  }

  // String tables

  void readTable(const std::string& path) {
    TiXmlDocument document;
    if (!parse(path, document)) return;
    const TiXmlElement* strings = document.RootElement()->FirstChildElement();
    if (!strings) {
      m_faults.push_back({path, document.RootElement()->Row(), "has no strings element"});
      return;
    }
    Table table;
    table.path = path;
    table.language = languageOf(path);
    table.resID = lowerAscii(DataFiles::resIDOf(path));
    table.replacing = DataFiles::inLanguageFolder(path);
    for (const TiXmlElement* entry = strings->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
      const char* id = entry->Attribute("id");
      if (!id) {
        m_faults.push_back({path, entry->Row(), "an entry without \"id\""});
        continue;
      }
      if (!table.keys.emplace(id, entry->Row()).second) {
        m_faults.push_back({path, entry->Row(), std::string("key \"") + id + "\" is held twice"});
      }
    }
    m_tables.push_back(table);
  }

  // The table of a language folder that is loaded in place of a base table in that language,
  // or null when the language loads the base table.
  const Table* replacementOf(const Table& base, const std::string& language) const {
    for (const Table& table : m_tables) {
      if (table.replacing && table.language == language && table.resID == base.resID) return &table;
    }
    return nullptr;
  }

  // Whether the language loads the table: its own tables, and the base tables its language
  // folder does not replace.
  bool loadedIn(const Table& table, const std::string& language) const {
    if (!table.language.empty()) return table.language == language;
    return !replacementOf(table, language);
  }

  bool languageHas(const std::string& language, const std::string& key) const {
    for (const Table& table : m_tables) {
      if (table.keys.count(key) && loadedIn(table, language)) return true;
    }
    return false;
  }

  // For a key the language lacks: ": A replaces B, which holds it" when a base table that the
  // language's own table replaces holds the key; "" otherwise.
  std::string replacedHolder(const std::string& language, const std::string& key) const {
    for (const Table& table : m_tables) {
      if (!table.language.empty() || !table.keys.count(key)) continue;
      if (const Table* replacement = replacementOf(table, language)) {
        return ": " + replacement->path + " replaces " + table.path + ", which holds it";
      }
    }
    return "";
  }

  void checkLanguagesAgree() {
    std::set<std::string> reported;
    for (const Table& table : m_tables) {
      for (const auto& key : table.keys) {
        for (const std::string& other : m_data.languages) {
          if (other == table.language || languageHas(other, key.first)) continue;
          if (!reported.insert(other + "\n" + key.first).second) continue;
          m_faults.push_back({table.path, key.second, "key \"" + key.first + "\" is missing in " + other +
                                                          replacedHolder(other, key.first)});
        }
      }
    }
  }

  // XML files

  void useKey(std::vector<KeyUse>& uses, const std::string& key, int line, const char* attribute) {
    if (key.empty() || key[0] == '$') return;
    uses.push_back({key, line, attribute});
  }

  // A story board's text value without its leading "{...}" blocks.
  static std::string withoutBraceBlocks(std::string value) {
    while (!value.empty() && value[0] == '{') {
      const size_t close = value.find('}');
      if (close == std::string::npos) break;
      value.erase(0, close + 1);
    }
    return value;
  }

  void collectKeys(const TiXmlElement* element, std::vector<KeyUse>& uses) {
    const std::string name = element->ValueStr();
    const int line = element->Row();
    if (name != "String") {
      for (const char* attribute : {"text", "tooltip", "disabled-tooltip"}) {
        const char* value = element->Attribute(attribute);
        if (value && std::strncmp(value, "${", 2) != 0) useKey(uses, value, line, attribute);
      }
    }
    if (const char* value = element->Attribute("sceneTitle")) {
      if (element->Attribute("keyValues")) useKey(uses, value, line, "sceneTitle");
    }
    if (const char* value = element->Attribute("grouptitle")) useKey(uses, value, line, "grouptitle");
    if (const char* value = element->Attribute("category")) useKey(uses, value, line, "category");
    if (const char* value = element->Attribute("itemlist")) {
      std::string list(value);
      for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        useKey(uses, list.substr(start, comma - start), line, "itemlist");
        start = comma + 1;
      }
    }
    if (name == "Text") {
      if (const char* value = element->Attribute("value")) useKey(uses, withoutBraceBlocks(value), line, "Text value");
    }
    if (name == "leftcredit" || name == "rightcredit") {
      const char* type = element->Attribute("type");
      const char* value = element->Attribute("value");
      if (type && value) {
        const std::string kind(type);
        if ((kind == "header" || kind == "normal") && value[0] == '#') useKey(uses, value + 1, line, "value");
        const std::string title(value);
        if (kind == "sectionheading" && title != "fadeoutshort" && title != "fadeoutlong" && title != "fadeinthenout") {
          useKey(uses, title, line, "value");
        }
      }
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      collectKeys(child, uses);
    }
  }

  // Whether the name is a file of the data in that language ("" for every language).
  bool exists(const std::string& name, const std::string& language) const {
    std::vector<std::string> candidates{lowerAscii(name)};
    if (endsWith(candidates[0], ".png")) candidates.push_back(candidates[0].substr(0, candidates[0].size() - 4) + ".jp2");
    if (endsWith(candidates[0], ".xml")) candidates.push_back(candidates[0].substr(0, candidates[0].size() - 4) + ".exml");
    for (const std::string& c : candidates) {
      if (m_data.files.count(c)) return true;
    }
    std::vector<std::string> languages;
    if (language.empty()) {
      languages.assign(m_data.languages.begin(), m_data.languages.end());
    } else {
      languages.push_back(language);
    }
    for (const std::string& code : languages) {
      bool found = false;
      for (const std::string& c : candidates) found = found || m_data.files.count(lowerAscii("Loc/" + code + "/") + c);
      if (!found) return false;
    }
    return !languages.empty();
  }

  static bool namesFile(const std::string& value) {
    static const char* const kExtensions[] = {"png", "jpg", "jpeg", "jp2", "tga", "bmp", "sprite", "bsprite",
                                              "atlas", "wav", "ogg", "m4v", "xml", "exml", "psi", "geom",
                                              "json", "font", "ttf", "gx3d", "arc", "str"};
    if (value.find('/') == std::string::npos || value.find_first_of(" =,;") != std::string::npos) return false;
    const std::string extension = extensionOf(value);
    for (const char* e : kExtensions) {
      if (extension == e) return true;
    }
    return false;
  }

  void collectNames(const TiXmlElement* element, const std::string& path, const std::string& language) {
    const bool atlasImage = extensionOf(path) == "atlas" && element->ValueStr() == "Image";
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      std::string value = a->ValueStr();
      std::replace(value.begin(), value.end(), '\\', '/');
      if (atlasImage && std::strcmp(a->Name(), "file") == 0) {
        const size_t slash = path.rfind('/');
        value = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + value;
      } else if (!namesFile(value)) {
        continue;
      }
      if (value[0] == '/' || value == ".." || value.compare(0, 3, "../") == 0 || value.find("/../") != std::string::npos || endsWith(value, "/..")) {
        m_faults.push_back({path, element->Row(), std::string(a->Name()) + " names \"" + value + "\" outside the data"});
      } else if (!exists(value, language)) {
        m_faults.push_back({path, element->Row(),
                            std::string(a->Name()) + " names \"" + value + "\", which is not in the data" +
                                (language.empty() ? "" : " of " + language)});
      }
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      collectNames(child, path, language);
    }
  }

  void checkXml(const std::string& path) {
    TiXmlDocument document;
    if (!parse(path, document)) return;
    const std::string language = languageOf(path);
    std::vector<KeyUse> uses;
    for (const TiXmlElement* top = document.FirstChildElement(); top; top = top->NextSiblingElement()) {
      collectKeys(top, uses);
      collectNames(top, path, language);
    }
    for (const KeyUse& use : uses) {
      if (language.empty()) {
        for (const std::string& code : m_data.languages) {
          if (!languageHas(code, use.key)) {
            m_faults.push_back({path, use.line,
                                use.attribute + " key \"" + use.key + "\" is missing in " + code + replacedHolder(code, use.key)});
          }
        }
      } else if (!languageHas(language, use.key)) {
        m_faults.push_back({path, use.line,
                            use.attribute + " key \"" + use.key + "\" is missing in " + language +
                                replacedHolder(language, use.key)});
      }
    }
  }

  // Pictures, sounds, movies and fonts

  // The bytes of a file as the game reads them (archive first, then the native file); false
  // with a fault when there are none.
  bool readBytes(const std::string& path, std::string& out) {
    size_t size = 0;
    void* data = readWholeFile(TavWString(path.c_str()), size);
    if (!data) {
      std::error_code error;
      const bool empty = std::filesystem::file_size(m_folder + "/" + path, error) == 0 && !error;
      m_faults.push_back({path, 0, empty ? "is an empty file" : "cannot be read"});
      return false;
    }
    out.assign(static_cast<const char*>(data), size);
    memoryFree(data);
    return true;
  }

  static bool isPicture(const std::string& extension) {
    for (const char* e : kImageExtensions) {
      if (extension == e) return true;
    }
    return false;
  }

  // The font size checked for a TrueType file that no description names.
  static constexpr int kProbeFontSize = 24;

  void checkMedia() {
    std::set<std::string> fontFiles;  // lower-case paths, checked with their descriptions' sizes
    for (const auto& file : m_data.files) {
      if (extensionOf(file.second) == "font") checkFontDescription(file.second, fontFiles);
    }
    for (const auto& file : m_data.files) {
      const std::string& path = file.second;
      const std::string extension = extensionOf(path);
      const bool picture = isPicture(extension);
      const bool sound = extension == "wav" || extension == "ogg";
      const bool movie = extension == "m4v";
      const bool font = extension == "ttf" && !fontFiles.count(file.first);
      if ((!picture && !sound && !movie && !font) || m_atlasImages.count(file.first)) continue;
      std::string bytes;
      if (!readBytes(path, bytes)) continue;
      std::string cause;
      if (picture) cause = checkPicture(path, bytes.data(), bytes.size(), extension);
      if (sound) cause = checkSound(path, bytes.data(), bytes.size());
      if (movie) cause = checkMovie(bytes.data(), bytes.size());
      if (font) cause = checkFont(bytes.data(), bytes.size(), kProbeFontSize);
      if (!cause.empty()) m_faults.push_back({path, 0, cause});
    }
  }

  // Builds the fonts of a description as the game does (its package loaded, then the fonts
  // made in the resource's post-load step): what the engine leaves out is a fault of the
  // description, and every font it builds is checked at its size.
  void checkFontDescription(const std::string& path, std::set<std::string>& fontFiles) {
    if (!FactoryManager::getInstance()->getClassFactory(GxFontResource::staticClassID())) {
      new (std::nothrow) ClassFactoryInstance<GxFontResource>(GxFontResource::staticClassID());
    }
    ResourceManager* manager = ResourceManager::getInstance();
    if (manager->getResourceClassID(TavWString("font")) == 0) GxFontResource::registerType();
    const std::string resID = DataFiles::resIDOf(path);
    const size_t slash = resID.find('/');
    if (slash == std::string::npos) return;  // beside the packages: the game never loads it
    const size_t before = tavtoolEngineProblems().size();
    manager->loadPackage(TavWString(resID.substr(0, slash).c_str()), false, false);
    manager->finishLoading();
    for (size_t i = before; i < tavtoolEngineProblems().size(); ++i) {
      const std::string& line = tavtoolEngineProblems()[i];
      // The package's load meets every file of it: a line that names another file is that file's.
      const std::string named = dataFileNamedIn(line);
      if (!named.empty() && lowerAscii(named) != lowerAscii(path)) {
        m_engineLinesElsewhere.push_back({named, 0, "the game's load of its package leaves it out: " + line});
      } else {
        m_faults.push_back({path, 0, "the engine leaves part of it out: " + line});
      }
    }
    GxFontResource* fonts = dynamic_cast<GxFontResource*>(manager->getResource(TavWString(resID.c_str())));
    if (!fonts) return;  // not loaded in the default language: checked there as a file
    std::set<std::string> checked;
    const GxFontResource::FontMap& map = fonts->getFonts();
    for (auto* node = map.begin(); node != map.end(); node = map.next(node)) {
      const GxFont::Data& font = node->value->getData();
      const std::string fileName = TavWStringToChar(font.fileName).c_str();
      fontFiles.insert(lowerAscii(fileName));
      if (!checked.insert(lowerAscii(fileName) + "\n" + std::to_string(font.size)).second || !font.fileBytes) continue;
      const std::string cause = checkFont(font.fileBytes->data(), font.fileBytes->size(), font.size);
      if (!cause.empty()) {
        m_faults.push_back({fileName, 0, cause + " (size " + std::to_string(font.size) + ", font " +
                                             TavWStringToChar(node->key).c_str() + " of " + path + ")"});
      }
    }
  }

  // The data file an engine line names by its path below the data folder (the first such path in
  // double quotes), or "".
  std::string dataFileNamedIn(const std::string& line) const {
    const std::string root = m_folder.empty() || m_folder.back() == '/' ? m_folder : m_folder + "/";
    size_t open = line.find('"');
    while (open != std::string::npos) {
      const size_t close = line.find('"', open + 1);
      if (close == std::string::npos) break;
      const std::string quoted = line.substr(open + 1, close - open - 1);
      if (quoted.size() > root.size() && quoted.compare(0, root.size(), root) == 0) return quoted.substr(root.size());
      open = line.find('"', close + 1);
    }
    return "";
  }

  // The engine's lines about a file other than the one being checked, each pinned on its own file:
  // once, and only when nothing else the check found names that file already (a FIFO or a
  // picture that cannot be read has its own line).
  void addEngineLinesOnOtherFiles() {
    std::set<std::string> named;
    for (const Fault& f : m_faults) named.insert(lowerAscii(f.file));
    for (const Fault& f : m_engineLinesElsewhere) {
      if (named.insert(lowerAscii(f.file)).second) m_faults.push_back(f);
    }
  }

  std::string m_folder;
  DataFiles m_data;
  std::vector<Fault> m_engineLinesElsewhere;  // engine lines about another file than the one checked
  std::set<std::string> m_atlasImages;  // lower-case names of atlas sub-images: no files of their own
  std::vector<Table> m_tables;
  std::vector<Fault> m_faults;
};

int runCheck(int argc, char** argv) {
  bool verbose = false;
  const char* positional[1];
  if (tavtoolParseArgs(argc, argv, positional, 1, 1, verbose) != 1) return tavtoolUsage(argv[0]);
  if (!tavtoolOpenData("check", positional[0], verbose)) return 1;
  DataCheck check(positional[0]);
  return check.run();
}

}  // namespace

TAVTOOL_COMMAND(check, "check DATA [-v]  check a data folder: XML and string tables parse, every text key in every language, every named file there, every picture, sound, movie and font usable, every screen and scene the game reaches buildable",
                runCheck);
