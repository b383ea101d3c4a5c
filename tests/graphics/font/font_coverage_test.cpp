// The sample faces against the sample texts: every character of every text in the data folder
// (attribute values and element texts of its XML and ".str" files, in every language) has a
// glyph in every face the sample font description names, and the text face keeps every
// character a player can type into a profile name. The text face is cut down to the characters
// the game shows (tools/fonts/make_fonts.py); a new text in a new script fails here until that
// tool runs again.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <dirent.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

const std::string kData = TAV_SOURCE_DIR "/data";

std::string readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The code points of UTF-8 text; a malformed sequence gives U+FFFD, as the engine's conversion.
std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(ok ? c : U'\uFFFD');
    i += ok ? length : 1;
  }
  return out;
}

// A face opened from a file, asked for glyphs by character.
class Face {
public:
  explicit Face(const std::string& path) : m_bytes(readFileText(path)) {
    m_ok = FT_Init_FreeType(&m_library) == 0 &&
           FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_bytes.data()),
                              static_cast<FT_Long>(m_bytes.size()), 0, &m_face) == 0 &&
           FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) == 0;
  }
  ~Face() {
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  bool ok() const { return m_ok; }
  bool has(char32_t c) const { return FT_Get_Char_Index(m_face, c) != 0; }

private:
  std::string m_bytes;
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  bool m_ok = false;
};

// The XML and ".str" files below root, sorted, as paths relative to root.
void listTextFiles(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat st {};
    if (stat((root + "/" + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      listTextFiles(root, path, out);
    } else if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                   name.compare(name.size() - 4, 4, ".str") == 0)) {
      out.push_back(path);
    }
  }
}

void collectTexts(const TiXmlNode* node, std::vector<std::string>& out) {
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (const TiXmlElement* element = child->ToElement()) {
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) out.push_back(a->Value());
      collectTexts(element, out);
    } else if (const TiXmlText* text = child->ToText()) {
      out.push_back(text->Value());
    }
  }
}

// One line per character of the data's texts that a face lacks ("FILE: U+XXXX in FACE"), and
// one per text file that does not parse.
std::vector<std::string> missingGlyphs(const std::string& root, const std::vector<std::string>& facePaths) {
  std::vector<std::string> problems;
  std::vector<std::unique_ptr<Face>> faces;
  for (const std::string& path : facePaths) {
    faces.push_back(std::make_unique<Face>(path));
    if (!faces.back()->ok()) problems.push_back("cannot open the face " + path);
  }
  std::vector<std::string> files;
  listTextFiles(root, "", files);
  for (const std::string& file : files) {
    TiXmlDocument doc;
    if (!doc.LoadFile((root + "/" + file).c_str(), TIXML_ENCODING_UTF8)) {
      problems.push_back(file + ": does not parse");
      continue;
    }
    std::vector<std::string> texts;
    collectTexts(&doc, texts);
    std::set<char32_t> reported;
    for (const std::string& text : texts) {
      for (char32_t c : codePoints(text)) {
        if (c < 0x20 || reported.count(c)) continue;
        for (size_t f = 0; f < faces.size(); ++f) {
          if (faces[f]->ok() && !faces[f]->has(c)) {
            char line[64];
            std::snprintf(line, sizeof line, ": U+%04X in ", static_cast<unsigned>(c));
            problems.push_back(file + line + facePaths[f]);
            reported.insert(c);
          }
        }
      }
    }
  }
  return problems;
}

// The TrueType files the sample font description names, as paths below the data folder.
std::vector<std::string> sampleFaces() {
  std::set<std::string> files;
  TiXmlDocument doc;
  EXPECT_TRUE(doc.LoadFile((kData + "/Common/Fonts/fonts.font").c_str(), TIXML_ENCODING_UTF8));
  const TiXmlElement* fonts = TiXmlHandle(&doc).FirstChildElement("TAV").FirstChildElement("Fonts").ToElement();
  for (const TiXmlElement* font = fonts ? fonts->FirstChildElement("Font") : nullptr; font;
       font = font->NextSiblingElement("Font")) {
    if (const char* file = font->Attribute("file")) files.insert(kData + "/" + file);
  }
  return std::vector<std::string>(files.begin(), files.end());
}

TEST(FontCoverage, EveryDataTextHasItsGlyphsInEveryFaceOfTheSampleFonts) {
  const std::vector<std::string> faces = sampleFaces();
  ASSERT_EQ(faces.size(), 2u) << "the sample fonts name DejaVu Sans and DejaVu Sans Mono";
  std::string all;
  for (const std::string& p : missingGlyphs(kData, faces)) all += p + "\n";
  EXPECT_EQ(all, "") << "run tools/fonts/make_fonts.py after adding texts";
}

TEST(FontCoverage, TheTextFaceHoldsEveryCharacterAPlayerCanTypeInAName) {
  const Face face(kData + "/Common/Fonts/DejaVuSans.ttf");
  ASSERT_TRUE(face.ok());
  const struct {
    char32_t first, last;
    const char* what;
  } ranges[] = {
      {0x20, 0x7E, "printable ASCII"},
      {0xA0, 0xFF, "Latin-1"},
      {0x100, 0x17F, "Latin Extended-A"},
      {0x2013, 0x2014, "dashes"},
      {0x2018, 0x201E, "quotation marks"},
      {0x2026, 0x2026, "ellipsis"},
      {0x20AC, 0x20AC, "euro sign"},
      {0xFFFD, 0xFFFD, "replacement character"},
  };
  for (const auto& r : ranges) {
    for (char32_t c = r.first; c <= r.last; ++c) EXPECT_TRUE(face.has(c)) << r.what << " U+" << std::hex << unsigned(c);
  }
}

// The check itself: a text in a script the face was not cut for is reported, once per character
// and file, with the face; a file that does not parse is reported too.
TEST(FontCoverage, ATextWithACharacterTheFaceLacksIsReported) {
  TempDir dir;
  dir.write("Loc/XX/menu.str",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Strings><Table>"
            "<String id=\"a\" text=\"Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD\"/>"      // "Grüße 中"
            "<String id=\"b\" text=\"\xE4\xB8\xAD\xD0\x96\"/></Table></Strings>\n");  // "中Ж"
  dir.write("States/Menu.xml", "<TAV><Text>\xE2\x82\xAC 5 \xE2\x98\x83</Text></TAV>\n");  // "€ 5 ☃"
  dir.write("States/Broken.xml", "<TAV><Text>unclosed</TAV>\n");
  dir.write("States/notes.txt", "\xE2\x98\x83 is not a text of the game\n");
  const std::string sans = kData + "/Common/Fonts/DejaVuSans.ttf";
  const std::vector<std::string> got = missingGlyphs(dir.path(), {sans});
  const std::vector<std::string> want = {"Loc/XX/menu.str: U+4E2D in " + sans, "States/Broken.xml: does not parse",
                                         "States/Menu.xml: U+2603 in " + sans};
  EXPECT_EQ(got, want);
}

}  // namespace
