// The popups' layouts as the screen files give them: in every layer that has a panel (an actor
// whose picture is a "panel..." animation, or whose id names a panel), every other actor with a
// picture (buttons, fields, boxes, knobs) lies wholly inside the panel's rectangle, so that
// nothing sticks out of a popup; inside a framed panel (a "panel..." picture of
// tools/ui/make_popups.py, whose inner gilt line lies 11 pixels in) it keeps 12 pixels clear of
// that line, so that nothing sits on the frame either. Rectangles come from the sprite files' cells: the position less
// the cell's reference pixel, the cell's size (times the actor's scale).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/frontend/UIStyleReader.h"
#include "tests/support/TempDir.h"

namespace {

using uistyles::Attributes;

// How far a framed panel's pictures keep from its edge: its frame (the inner line 11 pixels in)
// and 12 pixels clear of it.
constexpr float kFrameClearance = 24;

struct Cell {
  float width = 0, height = 0, refX = 0, refY = 0;
};

struct Box {
  float left, top, right, bottom;
};

// What a screen file says of the actors' pictures, read the way the UI reads it: styles from
// the file and the files it includes, then each actor's own attributes over its style's.
class LayoutReader {
public:
  explicit LayoutReader(std::string dataDir) : m_dataDir(std::move(dataDir)), m_styles(m_dataDir + "/") {}

  // One line per actor that leaves its layer's panel ("LAYER/ID outside PANEL"); a line
  // beginning "unreadable" for a file or picture that cannot be read.
  std::vector<std::string> actorsOutsidePanels(const std::string& screenFile) {
    std::vector<std::string> problems;
    TiXmlDocument doc;
    if (!load(screenFile, doc)) return {"unreadable " + screenFile};
    m_styles.readStyles(screenFile, doc);
    walkLayers(doc.RootElement(), problems);
    return problems;
  }

private:
  bool load(const std::string& file, TiXmlDocument& doc) const {
    return doc.LoadFile((m_dataDir + "/" + file).c_str()) && doc.RootElement();
  }

  void walkLayers(TiXmlElement* parent, std::vector<std::string>& problems) {
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (std::string(e->Value()) == "UILayer") {
        checkLayer(e, problems);
      } else {
        walkLayers(e, problems);
      }
    }
  }

  Attributes actorAttributes(TiXmlElement* actor) const { return m_styles.actorAttributes(actor); }

  // The actor's picture rectangle; false when it has no picture.
  bool pictureBox(const Attributes& a, Box& box, std::vector<std::string>& problems) {
    auto resource = a.find("spriteResource");
    auto anim = a.find("spriteAnim");
    if (resource == a.end() || anim == a.end()) return false;
    const std::map<std::string, Cell>& cells = spriteCells(resource->second);
    auto cell = cells.find(anim->second);
    if (cell == cells.end()) {
      problems.push_back("unreadable " + resource->second + " animation " + anim->second);
      return false;
    }
    float x = 0, y = 0, sx = 1, sy = 1;
    if (a.count("position")) std::sscanf(a.at("position").c_str(), "%f,%f", &x, &y);
    if (a.count("scale")) std::sscanf(a.at("scale").c_str(), "%f,%f", &sx, &sy);
    box.left = x - cell->second.refX * sx;
    box.top = y - cell->second.refY * sy;
    box.right = box.left + cell->second.width * sx;
    box.bottom = box.top + cell->second.height * sy;
    return true;
  }

  static bool isPanel(const Attributes& a) {
    auto anim = a.find("spriteAnim");
    auto id = a.find("id");
    return (anim != a.end() && anim->second.rfind("panel", 0) == 0) ||
           (id != a.end() && (id->second.find("panel") != std::string::npos || id->second.find("Panel") != std::string::npos));
  }

  void checkLayer(TiXmlElement* layer, std::vector<std::string>& problems) {
    std::vector<Attributes> actors;
    for (TiXmlElement* e = layer->FirstChildElement("UIActor"); e; e = e->NextSiblingElement("UIActor")) {
      actors.push_back(actorAttributes(e));
    }
    const Attributes* panel = nullptr;
    Box panelBox{};
    for (const Attributes& a : actors) {
      if (isPanel(a) && pictureBox(a, panelBox, problems)) {
        panel = &a;
        break;
      }
    }
    if (!panel) return;
    if (panel->count("spriteAnim") && panel->at("spriteAnim").rfind("panel", 0) == 0) {
      panelBox.left += kFrameClearance;
      panelBox.top += kFrameClearance;
      panelBox.right -= kFrameClearance;
      panelBox.bottom -= kFrameClearance;
    }
    const std::string layerId = layer->Attribute("id") ? layer->Attribute("id") : "?";
    for (const Attributes& a : actors) {
      Box box{};
      if (&a == panel || !pictureBox(a, box, problems)) continue;
      if (box.left < panelBox.left || box.top < panelBox.top || box.right > panelBox.right || box.bottom > panelBox.bottom) {
        char text[160];
        std::snprintf(text, sizeof text, " outside %s (%g,%g-%g,%g against %g,%g-%g,%g)", panel->at("id").c_str(), box.left,
                      box.top, box.right, box.bottom, panelBox.left, panelBox.top, panelBox.right, panelBox.bottom);
        problems.push_back(layerId + "/" + (a.count("id") ? a.at("id") : "?") + text);
      }
    }
  }

  const std::map<std::string, Cell>& spriteCells(const std::string& file) {
    auto known = m_sprites.find(file);
    if (known != m_sprites.end()) return known->second;
    std::map<std::string, Cell>& cells = m_sprites[file];
    TiXmlDocument doc;
    if (!load(file, doc)) return cells;
    for (TiXmlElement* sprite = doc.RootElement()->FirstChildElement("GxSpriteResource"); sprite;
         sprite = sprite->NextSiblingElement("GxSpriteResource")) {
      for (TiXmlElement* anim = sprite->FirstChildElement("Animation"); anim; anim = anim->NextSiblingElement("Animation")) {
        TiXmlElement* first = anim->FirstChildElement("Cells");
        if (!anim->Attribute("id") || !first || !first->Attribute("coordinates")) continue;
        Cell cell;
        float x = 0, y = 0;
        std::sscanf(first->Attribute("coordinates"), "%f,%f,%f,%f", &x, &y, &cell.width, &cell.height);
        if (first->Attribute("refpixel")) std::sscanf(first->Attribute("refpixel"), "%f,%f", &cell.refX, &cell.refY);
        cells[anim->Attribute("id")] = cell;
      }
    }
    return cells;
  }

  std::string m_dataDir;
  uistyles::UIStyleReader m_styles;
  std::map<std::string, std::map<std::string, Cell>> m_sprites;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

TEST(PopupLayout, EveryPictureOfAPopupLiesInsideItsPanel) {
  const char* const screens[] = {"States/MainMenuPopups.xml",
                                 "States/ExitScreen.xml",
                                 "States/PauseScreen.xml",
                                 "States/ResultScreenContinue.xml",
                                 "States/ResultScreenReplayOrMenu.xml",
                                 "States/ResultScreenRetryOrContinue.xml",
                                 "States/MainGameResultScreenContinue.xml",
                                 "SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml"};
  for (const char* screen : screens) {
    LayoutReader reader(TAV_SOURCE_DIR "/data");
    EXPECT_EQ(joined(reader.actorsOutsidePanels(screen)), "") << screen;
  }
}

// The delete question opens over the profiles popup, whose delete button stays shown beneath it
// (at the y of the chosen slot): the question's panel covers that button for every slot.
TEST(PopupLayout, TheDeleteQuestionCoversTheDeleteButtonOfEverySlot) {
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(TAV_SOURCE_DIR "/data/States/MainMenuPopups.xml"));
  std::map<std::string, TiXmlElement*> actors;
  TiXmlHandle root(doc.RootElement());
  for (TiXmlElement* layer = root.FirstChild("UIManager").FirstChild("UILayer").ToElement(); layer;
       layer = layer->NextSiblingElement("UILayer")) {
    for (TiXmlElement* a = layer->FirstChildElement("UIActor"); a; a = a->NextSiblingElement("UIActor")) {
      if (a->Attribute("id")) actors[std::string(layer->Attribute("id")) + "/" + a->Attribute("id")] = a;
    }
  }
  TiXmlElement* button = actors["ProfileLayer/deleteButton"];
  TiXmlElement* defaults = actors["ProfileLayer/Defaults"];
  TiXmlElement* dialog = actors["ProfileDeleteLayer/profile_delete_dialog"];
  ASSERT_TRUE(button && defaults && dialog);
  float bx = 0, by = 0, dx = 0, dy = 0;
  ASSERT_EQ(std::sscanf(button->Attribute("position"), "%f,%f", &bx, &by), 2);
  ASSERT_EQ(std::sscanf(dialog->Attribute("position"), "%f,%f", &dx, &dy), 2);
  // The button's plate (Common/Sprites/button.sprite: 160 by 48 round its middle) and the
  // dialog's panel (Common/UI/Popups/popups.sprite "panel_dialog", from its corner).
  const float dialogWidth = 560, dialogHeight = 232;
  std::vector<float> slots;
  std::string positions = defaults->Attribute("positions");
  for (size_t at = 0; at < positions.size();) {
    slots.push_back(std::stof(positions.substr(at)));
    const size_t comma = positions.find(',', at);
    at = comma == std::string::npos ? positions.size() : comma + 1;
  }
  ASSERT_EQ(slots.size(), 5u);
  for (float y : slots) {
    EXPECT_TRUE(bx - 80 >= dx && bx + 80 <= dx + dialogWidth && y - 24 >= dy && y + 24 <= dy + dialogHeight)
        << "the delete button at " << bx << "," << y << " shows beside the question";
  }
  // The sizes above are the sprite file's.
  const std::string sprite = [] {
    TiXmlDocument s;
    s.LoadFile(TAV_SOURCE_DIR "/data/Common/UI/Popups/popups.sprite");
    TiXmlPrinter printer;
    s.Accept(&printer);
    return std::string(printer.CStr());
  }();
  EXPECT_NE(sprite.find("panel_dialog.png\" coordinates=\"0,0,560,232\""), std::string::npos);
}

TEST(PopupLayout, AButtonStickingOutOfItsPanelIsReported) {
  TempDir data;
  data.write("UI/p.sprite",
             "<TAV><GxSpriteResource>"
             "<Animation id=\"panel_dialog\"><Cells coordinates=\"0,0,300,180\" refpixel=\"0,0\"/></Animation>"
             "<Animation id=\"button\"><Cells coordinates=\"0,0,160,48\" refpixel=\"80,24\"/></Animation>"
             "</GxSpriteResource></TAV>");
  data.write("UI/styles.xml",
             "<TAV><UIManager id=\"S\"><UIStyle id=\"btn\">"
             "<UIAttribute name=\"spriteResource\" value=\"UI/p.sprite\"/>"
             "<UIAttribute name=\"spriteAnim\" value=\"button\"/></UIStyle></UIManager></TAV>");
  // The delete question as it was: a 300-wide panel at 362 with buttons 160 wide at 432 and 592.
  data.write("Screen.xml",
             "<TAV><Include file=\"UI/styles.xml\"/><UIManager id=\"M\"><UILayer id=\"Ask\">"
             "<UIActor id=\"dialog\" spriteResource=\"UI/p.sprite\" spriteAnim=\"panel_dialog\" position=\"362,290\"/>"
             "<UIActor id=\"heading\" position=\"100,100\"/>"
             "<UIActor id=\"yes\" style=\"btn\" position=\"432,400\"/>"
             "<UIActor id=\"middle\" style=\"btn\" position=\"512,400\"/>"
             "<UIActor id=\"no\" style=\"btn\" position=\"592,400\"/>"
             "</UILayer><UILayer id=\"Free\"><UIActor id=\"loose\" style=\"btn\" position=\"0,0\"/></UILayer>"
             "</UIManager></TAV>");
  LayoutReader reader(data.path());
  const std::vector<std::string> problems = reader.actorsOutsidePanels("Screen.xml");
  ASSERT_EQ(problems.size(), 2u) << joined(problems);
  EXPECT_EQ(problems[0], "Ask/yes outside dialog (352,376-512,424 against 386,314-638,446)");
  EXPECT_EQ(problems[1], "Ask/no outside dialog (512,376-672,424 against 386,314-638,446)");
  EXPECT_EQ(reader.actorsOutsidePanels("Missing.xml"), std::vector<std::string>{"unreadable Missing.xml"});
}
