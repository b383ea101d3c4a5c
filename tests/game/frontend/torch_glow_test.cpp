// The sample scene's torch, drawn in a real window as the scene draws it: the scene's own
// "CursorGlow" actor (as the scene file gives it, with its picture) over the loft's painted
// background, lit at full level with the dimmest flicker the colour rule gives. Around the cursor
// the picture must come out plainly brighter than without the torch.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <GL/glew.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/support/GLFixture.h"

namespace {

const std::string kSceneFolder = "SceneEditor/Environments/level_HarbourQuay/";

std::string sampleDataFile(const std::string& path) {
  std::ifstream in(std::string(TAV_SOURCE_DIR "/data/") + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scene file's "CursorGlow" element as it stands there.
std::string sceneGlowActor() {
  TiXmlDocument doc;
  const std::string xml = sampleDataFile(kSceneFolder + "HarbourQuay.xml");
  doc.Parse(xml.c_str());
  TiXmlHandle root(doc.RootElement());
  for (TiXmlElement* manager = root.FirstChildElement("UIManager").ToElement(); manager;
       manager = manager->NextSiblingElement("UIManager")) {
    for (TiXmlElement* layer = manager->FirstChildElement("UILayer"); layer; layer = layer->NextSiblingElement("UILayer")) {
      for (TiXmlElement* actor = layer->FirstChildElement("UIActor"); actor; actor = actor->NextSiblingElement("UIActor")) {
        if (actor->Attribute("id") && std::string(actor->Attribute("id")) == "CursorGlow") {
          TiXmlPrinter printer;
          actor->Accept(&printer);
          return printer.CStr();
        }
      }
    }
  }
  return "";
}

// The colour rule's dimmest flicker: every random draw near 1.
float nearlyOne() { return 0.999f; }

struct TorchWindow : GLFixture {
  using GLFixture::SetUp;
  void TestBody() override {}
};

class TorchGlowTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    TorchWindow window;
    window.SetUp();
    if (HasFatalFailure()) return;
    recordMainThreadId();
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
    GraphicsManager* g = GraphicsManager::getInstance();
    g->initGraphics();
    g->setClearColor(TavColour::fromRGBA(0));
    CommandScreen::registerClass();
    // The glow's sprite file with every picture it cuts, and the scene's painted background as a
    // sprite of its own.
    glowActor = sceneGlowActor();
    copySpriteFile(spriteOf(glowActor));
    m_data.write(kSceneFolder + "background.png", sampleDataFile(kSceneFolder + "background.png"));
    m_data.write(kSceneFolder + "loft.sprite",
                 "<TAV><GxSpriteResource texture=\"" + kSceneFolder + "background.png\"><Animation id=\"background\">"
                 "<Cells texture=\"" + kSceneFolder + "background.png\" coordinates=\"0,0,1024,640\" refpixel=\"0,0\"/>"
                 "</Animation></GxSpriteResource></TAV>");
    m_data.write("States/torch.xml",
                 stateXml("Torch", "<UILayer id=\"GameLayer\"><UIActor id=\"background\" class=\"UIActorButton\" "
                                   "spriteResource=\"" + kSceneFolder + "loft.sprite\" spriteAnim=\"background\" "
                                   "position=\"0,0\"/></UILayer>"
                                   "<UILayer id=\"CursorLayer\">" + glowActor +
                                   "<UIActor id=\"Cursor\" position=\"0,0\" visible=\"false\"/></UILayer>"));
    for (const std::string& package : packages) ResourceManager::getInstance()->loadPackage(TavWString(package.c_str()), false, false);
    loadStates();
    ResourceManager::getInstance()->finishLoading();
    GameState::setFurnitureRandom(&nearlyOne);
    GameState::setGlowFlicker(1.0f, 1.0f);
    screen = new CommandScreen();
    screen->setParameters(wide("torch"));
    screen->initState();
  }
  void TearDown() override {
    delete screen;
    GameState::setFurnitureRandom(nullptr);
    GameState::setGlowFlicker(0.0f, 1.0f);
    FrameworkTest::TearDown();
  }

  // The mean of the red, green and blue of the 96 by 96 pixels around (x, y), with the torch
  // at that level.
  double meanAround(int x, int y, float level) {
    StylusEvent event;
    event.setPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
    gm()->setLastStylusEvent(event);
    screen->onStylusMove(event);
    screen->setTorchLevel(level);
    screen->updateCursor();
    GraphicsManager::getInstance()->renderFrame(16, false);
    const int size = 96;
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    glFinish();
    glReadPixels(x - size / 2, GLFixture::kHeight - (y + size / 2), size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
    return sum / (size * size);
  }

  static std::string spriteOf(const std::string& actor) {
    TiXmlDocument doc;
    doc.Parse(actor.c_str());
    const char* sprite = doc.RootElement() ? doc.RootElement()->Attribute("spriteResource") : nullptr;
    return sprite ? sprite : "";
  }
  // Copies a sprite file of the sample and the pictures it names into the test's data folder,
  // and loads their folders as packages.
  void copySpriteFile(const std::string& sprite) {
    if (sprite.empty()) return;
    const std::string text = sampleDataFile(sprite);
    m_data.write(sprite, text);
    std::vector<std::string> files = {sprite};
    for (size_t at = text.find("texture=\""); at != std::string::npos; at = text.find("texture=\"", at + 1)) {
      const size_t from = at + 9;
      const std::string picture = text.substr(from, text.find('"', from) - from);
      m_data.write(picture, sampleDataFile(picture));
      files.push_back(picture);
    }
    for (const std::string& file : files) packages.push_back(file.substr(0, file.rfind('/')));
  }

  CommandScreen* screen = nullptr;
  std::string glowActor;
  std::vector<std::string> packages = {kSceneFolder.substr(0, kSceneFolder.size() - 1)};
};

}  // namespace

TEST_F(TorchGlowTest, TheLitTorchBrightensTheLoftAroundTheCursorByAtLeastTwentyLevels) {
  ASSERT_NE(glowActor, "") << "the scene has no CursorGlow";
  // Places on the wall, the shelves and the floor of the loft.
  const int spots[][2] = {{560, 300}, {200, 200}, {800, 520}, {400, 560}};
  for (const auto& spot : spots) {
    const double dark = meanAround(spot[0], spot[1], 0.0f);
    const double lit = meanAround(spot[0], spot[1], 1.0f);
    EXPECT_GE(lit - dark, 20.0) << "at " << spot[0] << "," << spot[1] << ": " << dark << " without the torch, " << lit
                                << " with it";
  }
}
