// The sample's texts in their frames, in both languages, laid out with the game's fonts (the
// font description's faces and sizes, texture fonts as the game makes them): every text of a
// popup, result screen and warning lies inside the panel or plate of its layer (a framed panel's
// gilt line, 11 pixels in, kept clear), the texts the screens are given while they run (results,
// the click-spam warning) with the numbers they show at their widest; the click-spam warning sits
// in the middle of its plate; and the story book and the journal's texts, laid out for each of
// the three book sizes as the book lays them out, keep their lines above the page's bottom rule
// and open no gap between words wider than three of the font's spaces where a line is justified.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/text/SafeFormat.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "game/frontend/BookLayout.h"
#include "tests/game/frontend/UIStyleReader.h"
#include "tests/support/GLFixture.h"

namespace {

using uistyles::Attributes;

const std::string kData = TAV_SOURCE_DIR "/data/";
const char* const kLanguages[] = {"US", "DE"};

// How far a text keeps from a panel's edge: a framed panel's gilt line lies 11 pixels in and a
// text keeps 5 more clear of it; a plain plate's text keeps 4 pixels from its edge.
constexpr float kFramedInset = 16.0f;
constexpr float kPlateInset = 4.0f;

struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool inside(const Box& outer) const {
    return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
  }
  Box inset(float by) const { return Box{left + by, top + by, right - by, bottom - by}; }
};

std::string describe(const Box& b) {
  char text[96];
  std::snprintf(text, sizeof text, "%.0f,%.0f-%.0f,%.0f", b.left, b.top, b.right, b.bottom);
  return text;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every ".str" table below a language folder: key -> text.
void readTables(const std::string& folder, std::map<std::string, std::string>& out) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      readTables(path, out);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".str") == 0) {
      TiXmlDocument doc;
      if (!doc.LoadFile(path.c_str()) || !doc.RootElement()) continue;
      for (TiXmlElement* table = doc.RootElement()->FirstChildElement("Table"); table;
           table = table->NextSiblingElement("Table")) {
        for (TiXmlElement* s = table->FirstChildElement("String"); s; s = s->NextSiblingElement("String")) {
          if (s->Attribute("id") && s->Attribute("text")) out[s->Attribute("id")] = s->Attribute("text");
        }
      }
    }
  }
}

// The game's fonts by id, made as the font description says, while the test's window lives.
class Fonts {
public:
  Fonts() {
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile((kData + "Common/Fonts/fonts.font").c_str()));
    TiXmlElement* fonts = doc.RootElement() ? doc.RootElement()->FirstChildElement("Fonts") : nullptr;
    for (TiXmlElement* f = fonts ? fonts->FirstChildElement("Font") : nullptr; f; f = f->NextSiblingElement("Font")) {
      const char* id = f->Attribute("id");
      const char* file = f->Attribute("file");
      int size = 0;
      f->QueryIntAttribute("size", &size);
      if (!id || !file) continue;
      GxFont::Bytes& bytes = m_files[file];
      if (!bytes) {
        const std::string data = slurp(kData + file);
        bytes = std::make_shared<const std::vector<unsigned char>>(data.begin(), data.end());
      }
      auto font = std::make_unique<GxFont>(GxFont::classFromName(f->Attribute("class") ? f->Attribute("class") : ""),
                                           bytes, TavWString(file));
      font->setSize(size);
      m_fonts[id] = std::move(font);
    }
  }
  GxFont* find(const std::string& id) const {
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? nullptr : it->second.get();
  }

private:
  std::map<std::string, GxFont::Bytes> m_files;
  std::map<std::string, std::unique_ptr<GxFont>> m_fonts;
};

// Where a text actor draws its text: the anchored box of the text in its font, with a simple
// layout of the actor's line length when it has one.
Box textBox(GxFont* font, const Attributes& a, const std::string& utf8) {
  GxActor2DText text;
  text.setFont(font);
  const int flagsIndex = a.count("textFlags") ? std::atoi(a.at("textFlags").c_str()) : 0;
  text.setTextFlagsByIndex(static_cast<uint8_t>(flagsIndex));
  if (a.count("textLineLength")) {
    text.setLayout(1);
    text.setLineLength(static_cast<float>(std::atof(a.at("textLineLength").c_str())));
  }
  text.setText(TavWString(utf8.c_str()));
  TavVector2D size;
  text.getTextSize(size);
  float x = 0, y = 0;
  if (a.count("position")) std::sscanf(a.at("position").c_str(), "%f,%f", &x, &y);
  const uint8_t flags = text.getTextFlags();
  Box box;
  switch (flags & GxActor2DText::kAnchorHorizontalMask) {
    case GxActor2DText::kAnchorCentre: box.left = x - size.x / 2; break;
    case GxActor2DText::kAnchorRight: box.left = x - size.x; break;
    default: box.left = x; break;
  }
  switch (flags & GxActor2DText::kAnchorVerticalMask) {
    case GxActor2DText::kAnchorMiddle: box.top = y - size.y / 2; break;
    case GxActor2DText::kAnchorBottom: box.top = y - size.y; break;
    default: box.top = y; break;
  }
  box.right = box.left + size.x;
  box.bottom = box.top + size.y;
  return box;
}

// A screen file's layers as the UI reads them: styles from the file and its includes, then
// each actor's own attributes over its style's.
class ScreenFile {
public:
  explicit ScreenFile(const std::string& file) : m_styles(kData) {
    m_loaded = m_styles.load(file, m_doc);
    if (m_loaded) m_styles.readStyles(file, m_doc);
  }
  bool loaded() const { return m_loaded; }

  // The actors of each layer, in order.
  std::map<std::string, std::vector<Attributes>> layers() {
    std::map<std::string, std::vector<Attributes>> out;
    collect(m_doc.RootElement(), out);
    return out;
  }

private:
  void collect(TiXmlElement* parent, std::map<std::string, std::vector<Attributes>>& out) {
    for (TiXmlElement* e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
      if (std::string(e->Value()) != "UILayer") {
        collect(e, out);
        continue;
      }
      std::vector<Attributes>& actors = out[e->Attribute("id") ? e->Attribute("id") : "?"];
      for (TiXmlElement* actor = e->FirstChildElement("UIActor"); actor; actor = actor->NextSiblingElement("UIActor")) {
        actors.push_back(m_styles.actorAttributes(actor));
      }
    }
  }

  TiXmlDocument m_doc;
  bool m_loaded = false;
  uistyles::UIStyleReader m_styles;
};

// A panel's or plate's picture rectangle from its sprite file's first cell.
bool pictureBox(const Attributes& a, Box& box) {
  if (!a.count("spriteResource") || !a.count("spriteAnim")) return false;
  TiXmlDocument doc;
  if (!doc.LoadFile((kData + a.at("spriteResource")).c_str()) || !doc.RootElement()) return false;
  for (TiXmlElement* sprite = doc.RootElement()->FirstChildElement("GxSpriteResource"); sprite;
       sprite = sprite->NextSiblingElement("GxSpriteResource")) {
    for (TiXmlElement* anim = sprite->FirstChildElement("Animation"); anim; anim = anim->NextSiblingElement("Animation")) {
      TiXmlElement* cell = anim->FirstChildElement("Cells");
      if (!anim->Attribute("id") || a.at("spriteAnim") != anim->Attribute("id") || !cell || !cell->Attribute("coordinates"))
        continue;
      float cx = 0, cy = 0, w = 0, h = 0, rx = 0, ry = 0, x = 0, y = 0, sx = 1, sy = 1;
      std::sscanf(cell->Attribute("coordinates"), "%f,%f,%f,%f", &cx, &cy, &w, &h);
      if (cell->Attribute("refpixel")) std::sscanf(cell->Attribute("refpixel"), "%f,%f", &rx, &ry);
      if (a.count("position")) std::sscanf(a.at("position").c_str(), "%f,%f", &x, &y);
      if (a.count("scale")) std::sscanf(a.at("scale").c_str(), "%f,%f", &sx, &sy);
      box = Box{x - rx * sx, y - ry * sy, x - rx * sx + w * sx, y - ry * sy + h * sy};
      return true;
    }
  }
  return false;
}

// The panel of a layer: the first actor whose picture is a panel ("panel..." pictures and the
// pictures of actors named for a panel or a plate), with the room a text has inside it.
bool panelOf(const std::vector<Attributes>& actors, Box& room, std::string& id) {
  for (const Attributes& a : actors) {
    const std::string anim = a.count("spriteAnim") ? a.at("spriteAnim") : "";
    const std::string name = a.count("id") ? a.at("id") : "";
    const bool framed = anim.rfind("panel", 0) == 0 || name.find("anel") != std::string::npos;
    const bool plate = anim.find("Plate") != std::string::npos || name.find("_dialog") != std::string::npos;
    Box box;
    if ((framed || plate) && pictureBox(a, box)) {
      room = box.inset(framed ? kFramedInset : kPlateInset);
      id = name;
      return true;
    }
  }
  return false;
}

// The text an actor's "text" attribute shows: "$" literal, else a key of the tables; empty for
// a value the screen fills in while it runs ("${...}").
std::string shownText(const std::string& value, const std::map<std::string, std::string>& table) {
  if (value.rfind("${", 0) == 0) return "";
  if (!value.empty() && value[0] == '$') return value.substr(1);
  auto it = table.find(value);
  return it == table.end() ? "#" + value + "#" : it->second;
}

std::string format(const std::string& pattern, std::initializer_list<int64_t> args) {
  char out[512];
  formatSafe(out, sizeof out, pattern.c_str(), args);
  return out;
}

// A text a screen is given while it runs: the actor that shows it, the key and the numbers at
// their widest in the sample (a full hidden-object list, a four-digit score, an hour of play).
struct RuntimeText {
  const char* screen;
  const char* layer;
  const char* actor;
  const char* key;
  std::vector<int64_t> args;
};

const RuntimeText kRuntimeTexts[] = {
    {"States/MainGameResultScreenContinue.xml", "GameLayer", "title", "resultheading_result", {}},
    {"States/MainGameResultScreenContinue.xml", "GameLayer", "body", "maingame_result_success", {9900, 59, 59}},
    {"States/ResultScreenReplayOrMenu.xml", "GameLayer", "title", "resultheading_time_is_up", {}},
    {"States/ResultScreenReplayOrMenu.xml", "GameLayer", "body", "maingame_result_time_up", {29, 30}},
    {"States/ResultScreenContinue.xml", "GameLayer", "title", "resultheading_result", {}},
    {"States/ResultScreenContinue.xml", "GameLayer", "title", "resultheading_time_is_up", {}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "memorygame_result_success", {8, 188, 59, 59}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "memorygame_result_time_up", {7, 8}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "diffgame_result_success", {59, 59}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "diffgame_result_time_up", {9, 10}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "puzzlegame_result_success", {59, 59}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "puzzlegame_result_time_up", {47, 48}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "wordsearch_result_success", {12, 59, 59}},
    {"States/ResultScreenContinue.xml", "GameLayer", "body", "wordsearch_result_time_up", {11, 12}},
    {"States/ResultScreenContinue.xml", "GameLayer", "title", "thoughtliberation_resultheading_success", {}},
    {"States/ResultScreenRetryOrContinue.xml", "GameLayer", "title", "thoughtliberation_resultheading_nomoves", {}},
    {"States/ResultScreenRetryOrContinue.xml", "GameLayer", "title", "resultheading_result", {}},
    {"SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml", "SpamLayer", "spamText", "Thy_click_a_lot", {100}},
};

// The screens whose layers hold panels with texts.
const char* const kScreens[] = {"States/MainMenuPopups.xml",
                                "States/ExitScreen.xml",
                                "States/PauseScreen.xml",
                                "States/ResultScreenContinue.xml",
                                "States/ResultScreenReplayOrMenu.xml",
                                "States/ResultScreenRetryOrContinue.xml",
                                "States/MainGameResultScreenContinue.xml",
                                "SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml"};

class TextFitTest : public GLFixture {};

}  // namespace

TEST_F(TextFitTest, EveryTextOfAPanelLiesInsideItInBothLanguages) {
  Fonts fonts;
  std::vector<std::string> problems;
  for (const char* language : kLanguages) {
    std::map<std::string, std::string> table;
    readTables(kData + "Loc/" + language, table);
    readTables(kData + "WordSearchMG/" + language, table);  // the word search's own tables
    ASSERT_FALSE(table.empty()) << language;
    auto check = [&](const std::string& where, const Attributes& a, const std::string& text, const Box& room,
                     const std::string& panel) {
      GxFont* font = fonts.find(a.count("textFont") ? a.at("textFont") : "");
      if (!font) {
        problems.push_back(where + ": no font \"" + (a.count("textFont") ? a.at("textFont") : "") + "\"");
        return;
      }
      const Box box = textBox(font, a, text);
      if (!box.inside(room)) {
        problems.push_back(std::string(language) + " " + where + " \"" + text + "\" " + describe(box) + " outside " + panel +
                           " " + describe(room));
      }
    };
    for (const char* screen : kScreens) {
      ScreenFile file(screen);
      ASSERT_TRUE(file.loaded()) << screen;
      for (const auto& [layer, actors] : file.layers()) {
        Box room;
        std::string panel;
        if (!panelOf(actors, room, panel)) continue;
        for (const Attributes& a : actors) {
          if (!a.count("class") || a.at("class") != "UIActorText" || !a.count("text")) continue;
          const std::string text = shownText(a.at("text"), table);
          if (!text.empty()) check(std::string(screen) + " " + layer + "/" + a.at("id"), a, text, room, panel);
        }
        for (const RuntimeText& given : kRuntimeTexts) {
          if (given.screen != std::string(screen) || given.layer != layer) continue;
          for (const Attributes& a : actors) {
            if (!a.count("id") || a.at("id") != given.actor) continue;
            auto pattern = table.find(given.key);
            if (pattern == table.end()) {
              problems.push_back(std::string(language) + " has no text \"" + given.key + "\"");
              continue;
            }
            std::string text = pattern->second;
            if (!given.args.empty()) {
              const std::vector<int64_t>& v = given.args;
              text = v.size() == 1   ? format(text, {v[0]})
                     : v.size() == 2 ? format(text, {v[0], v[1]})
                     : v.size() == 3 ? format(text, {v[0], v[1], v[2]})
                                     : format(text, {v[0], v[1], v[2], v[3]});
            }
            check(std::string(screen) + " " + layer + "/" + given.actor + " (" + given.key + ")", a, text, room, panel);
          }
        }
      }
    }
  }
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST_F(TextFitTest, TheClickSpamWarningSitsInTheMiddleOfItsPlate) {
  Fonts fonts;
  ScreenFile file("SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml");
  ASSERT_TRUE(file.loaded());
  const std::vector<Attributes> actors = file.layers()["SpamLayer"];
  const Attributes* text = nullptr;
  Box plate;
  bool hasPlate = false;
  for (const Attributes& a : actors) {
    if (a.count("id") && a.at("id") == "spamText") text = &a;
    if (!hasPlate) hasPlate = pictureBox(a, plate);
  }
  ASSERT_TRUE(text && hasPlate);
  for (const char* language : kLanguages) {
    std::map<std::string, std::string> table;
    readTables(kData + "Loc/" + language, table);
    const Box box = textBox(fonts.find(text->at("textFont")), *text, format(table["Thy_click_a_lot"], {100}));
    EXPECT_NEAR((box.left + box.right) / 2, (plate.left + plate.right) / 2, 2.0f) << language << " " << describe(box);
    EXPECT_NEAR((box.top + box.bottom) / 2, (plate.top + plate.bottom) / 2, 4.0f) << language << " " << describe(box);
  }
}

namespace {

// The book's line placement for font index 0..2 (the first line's y and the step) and its
// page: lines of 265 pixels from x 161 (left) and 594 (right), drawn on their baselines, which
// lie the height of "Hd" below the line's y.
const float kFirstLineY[booklayout::kFontCount] = {140.0f, 127.0f, 115.0f};
const float kLineStep[booklayout::kFontCount] = {27.0f, 29.0f, 31.0f};
const char* const kBookFonts[booklayout::kFontCount] = {"bookfnt1", "bookfnt2", "bookfnt3"};
// A line's lowest ink keeps this far above the bottom rule: about the room between two lines,
// so that the last line does not read as sitting on the rule.
constexpr float kRuleClearance = 8.0f;

// The y of the page's bottom rule ("horiline4") in the book's screen.
float bottomRuleY() {
  ScreenFile file("States/StoryBook.xml");
  const std::vector<Attributes> actors = file.layers()["GameLayer"];
  for (const Attributes& a : actors) {
    float x = 0, y = -1;
    if (a.count("id") && a.at("id") == "horiline4" && a.count("position")) std::sscanf(a.at("position").c_str(), "%f,%f", &x, &y);
    if (y >= 0) return y;
  }
  return -1;
}

// The book's texts in a language: the story, and the journal written from every board's texts.
std::vector<std::pair<std::string, std::string>> bookDocuments(const std::string& language) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string story = slurp(kData + (language == "US" ? "" : "Loc/" + language + "/") + "Books/Story/Full.xml");
  out.emplace_back("story", story);
  std::map<std::string, std::string> table;
  readTables(kData + "Loc/" + language + "/txtStory", table);
  std::vector<std::vector<TavWString>> boards;
  std::vector<TavWString> texts;
  for (const auto& entry : table) {
    std::string text = entry.second;
    // A board's page may begin with "{...}" blocks, which neither the board nor the journal shows.
    while (!text.empty() && text[0] == '{' && text.find('}') != std::string::npos) text.erase(0, text.find('}') + 1);
    texts.push_back(TavWString(text.c_str()));
  }
  boards.push_back(texts);
  out.emplace_back("journal", booklayout::journalDocument(TavWString("Journal"), boards));
  return out;
}

// The book's text in one of its fonts, laid out as the book lays it out.
booklayout::Layout layOut(const std::string& xml, bool titles, GxFont* font) {
  const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
  TiXmlBase::SetCondenseWhiteSpace(false);  // as the resource loader reads books
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  TiXmlBase::SetCondenseWhiteSpace(condensed);
  booklayout::Layout layout;
  EXPECT_TRUE(doc.RootElement()) << xml.substr(0, 200);
  booklayout::layoutDocument(doc.RootElement(), titles, booklayout::fontMeasure(font), {}, layout);
  return layout;
}

// A justified line whose gaps between words pass the widest the book allows.
struct WideGap {
  uint32_t line;       // index in the layout
  float spaces;        // one gap's width in the font's spaces
  std::string words;   // the line without its indent and trailing blanks
};

// The widest gap between words, in the font's spaces, that a justified line may open.
constexpr float kWidestGap = 3.0f;

// The justified lines of a layout whose gaps pass kWidestGap. The book justifies every line
// but a title, a paragraph's last line and a text's last line, over the page width less the
// indent it keeps: each gap between words is a space plus an equal share of the room the
// words leave.
std::vector<WideGap> wideGaps(const booklayout::Layout& layout, GxFont* font) {
  std::vector<WideGap> out;
  const float space = font->getAdvance(TavWString(" "));
  for (uint32_t i = 0; i < layout.lines.size(); ++i) {
    const TavWString& line = layout.lines[i];
    if (line.isEmptyString()) continue;
    const bool title = line.startsWith(TavWString("     "));
    const bool paragraphEnd = line.charAt(line.length() - 1) == '\n';
    const bool lastOfText = i + 1 >= layout.lines.size() || layout.lines[i + 1].isEmptyString() ||
                            booklayout::endsText(layout.textEnds, i);
    if (title || paragraphEnd || lastOfText) continue;
    uint32_t from = 0, to = line.length();
    while (from < to && line.charAt(from) == ' ') ++from;
    while (to > from && line.charAt(to - 1) <= ' ') --to;
    const TavWString words = line.substring(static_cast<int32_t>(from), static_cast<int32_t>(to));
    int32_t gaps = 0;
    for (uint32_t c = 0; c < words.length(); ++c) gaps += words.charAt(c) == ' ';
    if (gaps == 0) continue;
    const float indent = from > 0 ? font->getAdvance(line.substring(0, static_cast<int32_t>(from))) : 0.0f;
    const float room = static_cast<float>(booklayout::kLineWidth) - indent - font->getAdvance(words);
    const float gap = (space + room / static_cast<float>(gaps)) / space;
    if (gap > kWidestGap) out.push_back(WideGap{i, gap, TavWStringToChar(words).c_str()});
  }
  return out;
}

}  // namespace

TEST_F(TextFitTest, BookLinesStayAboveTheBottomRuleAtEverySize) {
  Fonts fonts;
  const float rule = bottomRuleY();
  ASSERT_GT(rule, 0.0f);
  std::vector<std::string> problems;
  for (const char* language : kLanguages) {
    for (const auto& [name, xml] : bookDocuments(language)) {
      for (int32_t index = 0; index < booklayout::kFontCount; ++index) {
        GxFont* font = fonts.find(kBookFonts[index]);
        ASSERT_NE(font, nullptr) << kBookFonts[index];
        const booklayout::Layout layout = layOut(xml, name == "story", font);
        float lx, ly, ux, rise;
        font->getBBox(TavWString("Hd"), lx, ly, ux, rise);
        for (uint32_t i = 0; i < layout.lines.size(); ++i) {
          const TavWString& line = layout.lines[i];
          if (line.isEmptyString()) continue;
          const uint32_t k = i % booklayout::kPageLines;
          float lowerX, lowerY, upperX, upperY;
          font->getBBox(line, lowerX, lowerY, upperX, upperY);
          const float baseline = kFirstLineY[index] + kLineStep[index] * static_cast<float>(k) + rise;
          char where[96];
          std::snprintf(where, sizeof where, "%s %s size %d line %u: ", language, name.c_str(), index + 1, i);
          if (baseline - lowerY > rule - kRuleClearance) {
            problems.push_back(std::string(where) + "reaches y " + std::to_string(baseline - lowerY) + ", the rule is at " +
                               std::to_string(rule));
          }
        }
      }
    }
  }
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST_F(TextFitTest, JustifiedBookLinesOpenNoGapWiderThanThreeSpacesAtEverySize) {
  Fonts fonts;
  std::vector<std::string> problems;
  for (const char* language : kLanguages) {
    for (const auto& [name, xml] : bookDocuments(language)) {
      for (int32_t index = 0; index < booklayout::kFontCount; ++index) {
        GxFont* font = fonts.find(kBookFonts[index]);
        ASSERT_NE(font, nullptr) << kBookFonts[index];
        for (const WideGap& wide : wideGaps(layOut(xml, name == "story", font), font)) {
          char where[128];
          std::snprintf(where, sizeof where, "%s %s size %d line %u: gaps of %.2f spaces in \"", language, name.c_str(),
                        index + 1, wide.line, wide.spaces);
          problems.push_back(where + wide.words + "\"");
        }
      }
    }
  }
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

// The gap check itself, on texts whose lines are known: a short line before a word too long to
// join it is reported at every size; the same line is not when it ends its paragraph or its text.
TEST_F(TextFitTest, TheGapCheckFindsAWideGapOnlyInAJustifiedLine) {
  Fonts fonts;
  const std::string shortWords = "a b c d e f g";
  const std::string longWord(10, 'm');  // narrower than a line at every size, too wide to join them
  struct Case {
    const char* fault;
    std::string page;
    bool reported;
  };
  const Case cases[] = {
      {"a stretched line before a long word goes unseen", shortWords + " " + longWord + " d", true},
      {"an indented stretched line goes unseen", "x\n" + shortWords + " " + longWord + " d", true},
      {"a paragraph's last line is taken for a stretched one", shortWords + "\n" + longWord + " d", false},
      {"a text's last line is taken for a stretched one", shortWords, false},
  };
  for (int32_t index = 0; index < booklayout::kFontCount; ++index) {
    GxFont* font = fonts.find(kBookFonts[index]);
    ASSERT_NE(font, nullptr) << kBookFonts[index];
    for (const Case& c : cases) {
      const std::string xml = "<Book><chapter name=\"T\"><page>" + c.page + "</page></chapter></Book>";
      EXPECT_EQ(!wideGaps(layOut(xml, false, font), font).empty(), c.reported) << c.fault << " (size " << index + 1 << ")";
    }
  }
}
