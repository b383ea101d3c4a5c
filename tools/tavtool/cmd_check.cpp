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
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool check DATA [-v]: the data check. Reads the data folder as the game does (the native
// files and the members of its "default.efs"; ".exml" files deciphered) and reports, one line
// each as "FILE:LINE: fault", and exits with 1 when there is any:
//   - an XML file (".xml", ".exml", ".sprite", ".bsprite", ".font", ".atlas") or a string table
//     (".str") that does not parse; a table without its strings element, an entry without "id",
//     a key held twice by one table;
//   - a string key that the data's XML uses and that a shipped language lacks. The shipped
//     languages are the folders below "Loc/". A language's tables are those below "Loc/<code>/"
//     and those of a package folder named by the code (such as "WordSearchMG/<code>/"); the other
//     tables are loaded in every language. An XML file below such a language folder is checked
//     against its own language, any other against every language. Keys are the values of the
//     text attributes "text", "tooltip" and "disabled-tooltip" (not "$" literals, nor "${name}"
//     game values), a scene button's "sceneTitle", a chapter's "grouptitle", a story board's
//     "Text" values (after their "{...}" blocks), a scene's "itemlist" and its items' "category",
//     and the credits' "#" entries and section titles;
//   - a key of one language's tables that another language's tables lack;
//   - a file that a data file names (an attribute value with a folder and the extension of a
//     picture, sprite, sound, movie, font, effect, model or XML file; an atlas's pictures beside
//     it) that is not in the data, with the game's fallbacks (".png" as ".jp2", ".xml" as
//     ".exml", any case) and the language folders.
// The folder "source/" (the inputs of the built archive and encrypted files) is not read.

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::string extensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(path.substr(dot + 1));
}

struct Fault {
  std::string file;
  int line;
  std::string text;
};

// One string table: its keys and the line of each.
struct Table {
  std::string path;
  std::string language;  // "" for a table of every language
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
    listNative();
    listArchive();
    for (const auto& file : m_files) {
      const std::string& path = file.second;
      if (path.compare(0, 4, "Loc/") == 0) {
        const size_t slash = path.find('/', 4);
        if (slash != std::string::npos) m_languages.insert(path.substr(4, slash - 4));
      }
    }
    std::vector<std::string> atlases;
    for (const auto& file : m_files) {
      if (extensionOf(file.second) == "atlas") atlases.push_back(file.second);
    }
    for (const std::string& atlas : atlases) registerAtlasImages(atlas);
    for (const auto& file : m_files) {
      const std::string extension = extensionOf(file.second);
      if (extension == "str") readTable(file.second);
    }
    for (const auto& file : m_files) {
      const std::string extension = extensionOf(file.second);
      if (extension == "xml" || extension == "exml" || extension == "sprite" || extension == "bsprite" ||
          extension == "font" || extension == "atlas") {
        checkXml(file.second);
      }
    }
    checkLanguagesAgree();
    std::sort(m_faults.begin(), m_faults.end(), [](const Fault& a, const Fault& b) {
      return a.file != b.file ? a.file < b.file : a.line != b.line ? a.line < b.line : a.text < b.text;
    });
    for (const Fault& f : m_faults) std::printf("%s:%d: %s\n", f.file.c_str(), f.line, f.text.c_str());
    if (m_languages.empty()) {
      std::printf("%s: no language folder below Loc/\n", m_folder.c_str());
      return 1;
    }
    if (!m_faults.empty()) {
      std::fprintf(stderr, "tavtool check: %zu fault%s in %s\n", m_faults.size(), m_faults.size() == 1 ? "" : "s",
                   m_folder.c_str());
      return 1;
    }
    std::string languages;
    for (const std::string& code : m_languages) languages += (languages.empty() ? "" : ", ") + code;
    std::printf("%s: %zu files, %zu string tables, languages %s: no faults\n", m_folder.c_str(), m_files.size(),
                m_tables.size(), languages.c_str());
    return 0;
  }

private:
  // Listing

  void addFile(const std::string& path) {
    if (path.empty()) return;
    m_files.emplace(lower(path), path);
  }

  void listNative() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(m_folder);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      const std::string relative = it->path().lexically_relative(root).generic_string();
      const std::string name = it->path().filename().string();
      if (!name.empty() && name[0] == '.') {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory()) {
        if (relative == "source") it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) addFile(relative);
    }
    if (error) m_faults.push_back({m_folder, 0, "cannot be listed: " + error.message()});
  }

  void listArchiveFolder(IODirImplementation* dir, const TavWString& path) {
    TavPathList files, folders;
    dir->list(path, files, &folders, kListFiles);
    for (TavPathList::Node* n = files.begin(); n != files.end(); n = files.next(n)) {
      TavWStringToChar name(n->value);
      addFile(name.c_str() + (name.c_str()[0] == '/' ? 1 : 0));
    }
    for (TavPathList::Node* n = folders.begin(); n != folders.end(); n = folders.next(n)) {
      IODirImplementation* sub = dir->openSubdirectory(n->value);
      if (!sub) {
        m_faults.push_back({"default.efs", 0, "the listing of " + std::string(TavWStringToChar(n->value).c_str()) +
                                                  " is not whole"});
        continue;
      }
      listArchiveFolder(sub, n->value);
      delete sub;
    }
  }

  void listArchive() {
    if (m_files.find("default.efs") == m_files.end()) return;
    IODirImplementation* root = openArchiveDir(TavWString(""));
    if (!root) {
      m_faults.push_back({"default.efs", 0, "is not a readable archive"});
      return;
    }
    listArchiveFolder(root, TavWString(""));
    delete root;
  }

  // Reading

  // The file's text as the game reads it: archive first, then the native file; ".exml"
  // deciphered. False with a fault when it cannot be read.
  bool readText(const std::string& path, std::string& out) {
    size_t size = 0;
    void* data = readWholeFile(TavWString(path.c_str()), size);
    if (!data) {
      m_faults.push_back({path, 0, "cannot be read"});
      return false;
    }
    out.assign(static_cast<const char*>(data), size);
    memoryFree(data);
    if (extensionOf(path) == "exml") {
      if (out.size() % 8 != 0) {
        m_faults.push_back({path, 0, "is not a whole number of 8-byte blocks"});
        return false;
      }
      BlowfishCipher cipher;
      cipher.setKey(kXmlKey, kXmlKeyLength);
      cipher.decryptECB(reinterpret_cast<uint8_t*>(&out[0]), out.size());
      cipher.clear();
    }
    return true;
  }

  bool parse(const std::string& path, TiXmlDocument& document) {
    std::string text;
    if (!readText(path, text)) return false;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
      m_faults.push_back({path, document.ErrorRow(), std::string("does not parse: ") + document.ErrorDesc()});
      return false;
    }
    if (!document.RootElement()) {
      m_faults.push_back({path, 0, "has no root element"});
      return false;
    }
    return true;
  }

  // The language a file belongs to: the code of "Loc/<code>/..." or of a folder named by a
  // shipped code below its package; "" for every language.
  std::string languageOf(const std::string& path) const {
    size_t start = 0;
    if (path.compare(0, 4, "Loc/") == 0) {
      const size_t slash = path.find('/', 4);
      return slash == std::string::npos ? "" : path.substr(4, slash - 4);
    }
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
      const std::string segment = path.substr(start, slash - start);
      if (start > 0 && m_languages.count(segment)) return segment;
      start = slash + 1;
    }
    return "";
  }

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
        if (const char* name = sub->Attribute("name")) addFile(parent + name + ".png");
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

  bool languageHas(const std::string& language, const std::string& key) const {
    for (const Table& table : m_tables) {
      if ((table.language.empty() || table.language == language) && table.keys.count(key)) return true;
    }
    return false;
  }

  void checkLanguagesAgree() {
    std::set<std::string> reported;
    for (const Table& table : m_tables) {
      if (table.language.empty()) continue;
      for (const auto& key : table.keys) {
        for (const std::string& other : m_languages) {
          if (other == table.language || languageHas(other, key.first)) continue;
          if (!reported.insert(other + "\n" + key.first).second) continue;
          m_faults.push_back({table.path, key.second, "key \"" + key.first + "\" is missing in " + other});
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
    std::vector<std::string> candidates{lower(name)};
    if (endsWith(candidates[0], ".png")) candidates.push_back(candidates[0].substr(0, candidates[0].size() - 4) + ".jp2");
    if (endsWith(candidates[0], ".xml")) candidates.push_back(candidates[0].substr(0, candidates[0].size() - 4) + ".exml");
    for (const std::string& c : candidates) {
      if (m_files.count(c)) return true;
    }
    std::vector<std::string> languages;
    if (language.empty()) {
      languages.assign(m_languages.begin(), m_languages.end());
    } else {
      languages.push_back(language);
    }
    for (const std::string& code : languages) {
      bool found = false;
      for (const std::string& c : candidates) found = found || m_files.count(lower("Loc/" + code + "/") + c);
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
        for (const std::string& code : m_languages) {
          if (!languageHas(code, use.key)) {
            m_faults.push_back({path, use.line, use.attribute + " key \"" + use.key + "\" is missing in " + code});
          }
        }
      } else if (!languageHas(language, use.key)) {
        m_faults.push_back({path, use.line, use.attribute + " key \"" + use.key + "\" is missing in " + language});
      }
    }
  }

  std::string m_folder;
  std::map<std::string, std::string> m_files;  // lower-case path to the path as listed
  std::set<std::string> m_languages;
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

TAVTOOL_COMMAND(check, "check DATA [-v]  check a data folder: XML and string tables parse, every text key in every language, every named file there",
                runCheck);
