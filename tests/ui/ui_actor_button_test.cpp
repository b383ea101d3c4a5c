// The button: its sprite taken and dropped with the layer, the deferred animation, frame and
// repeat, the border sized to the cell, the hit test through the border and the cell's alpha,
// the sprite animation's events raised as UI events, the caption's colour and the writer.
#include "engine/ui/UIActorButton.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/files/ResourceManager.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UILayer.h"
#include "tests/support/AssertCapture.h"
#include "tests/ui/UITestSupport.h"
#include "tests/ui/UITextSupport.h"

namespace {

// A button that records the UI events reaching it; the first one, like a handler switching the
// layer away, drops the sprite's resource and with it the animations and their events.
class RecordingButton : public UIActorButton {
public:
  void handleUIEvent(UIEvent* event) override {
    heard.emplace_back(utf8(event->m_event), utf8(event->m_target));
    if (dropOnFirst && heard.size() == 1) releaseResources();
    UIActorButton::handleUIEvent(event);
  }
  std::vector<std::pair<std::string, std::string>> heard;
  bool dropOnFirst = false;
};

GxAnimEvent* animEvent(const char* type, const char* frames, const char* params) {
  GxAnimEvent* event = new GxAnimEvent();
  event->setType(type);
  event->setFrames(TavWString(frames));
  event->setParams(TavWString(params));
  return event;
}

// A sprite of one 40 by 20 cell of ten frames over a texture that keeps its pixels (never
// uploaded: the hit test reads the kept alpha). The cell is opaque but for its transparent
// top-left 10 by 10 corner. The button stands at (100, 200).
class UIActorButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    uitext::loadStringTable();
    m_texture = new GxTexture(64, 32, false, true);
    uint32_t* pixels = m_texture->getPixels();
    ASSERT_NE(pixels, nullptr);
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 0; x < 40; ++x) {
        const bool corner = x < 10 && y < 10;
        const uint8_t rgba[4] = {200, 100, 50, static_cast<uint8_t>(corner ? 0 : 255)};
        std::memcpy(&pixels[y * m_texture->getPaddedWidth() + x], rgba, 4);
      }
    m_resource = new GxSpriteResource(m_texture);
    GxSpriteResource::ResAnim* anim = m_resource->findAnim(TavWString("def"));
    ASSERT_NE(anim, nullptr);
    GxSpriteResource::ResCell& cell = anim->getCells()[0];
    cell.width = 40;
    cell.height = 20;
    cell.frames = 10;
    anim->recomputeFrames();
    m_button.setUIPosition(TavVector2D(100, 200));
  }
  void TearDown() override {
    m_button.getSprite()->setSpriteResource(nullptr);
    delete m_resource;
    delete m_texture;
  }
  bool set(const char* name, const char* value) {
    UIAttribute attribute{TavWString(name), TavWString(value)};
    return m_button.setAttribute(&attribute);
  }
  // The layer shown and one frame run: the sprite takes the resource, the update applies it.
  void show() {
    m_button.getSprite()->setSpriteResource(m_resource);
    m_button.acquireResources();
    m_button.update(0.0f);
  }
  std::string write() {
    XmlTreeWriter writer;
    m_button.serialize(writer);
    EXPECT_TRUE(writer.balanced());
    return writer.text();
  }

  GxTexture* m_texture = nullptr;
  GxSpriteResource* m_resource = nullptr;
  RecordingButton m_button;
};

}  // namespace

TEST_F(UIActorButtonTest, NeverShownItIsHitNowhereThenTheBorderIsTheCellAndAnXmlBorderIsGone) {
  EXPECT_EQ(m_button.getUIActorType(), UIActor::kTypeButton);
  EXPECT_EQ(m_button.getGxActor2D(), m_button.getSprite());
  EXPECT_FALSE(m_button.isPointInside(120, 210));
  set("border", "0,0,300,300");
  EXPECT_TRUE(m_button.isPointInside(350, 450));  // no resource: the border alone
  m_button.getSprite()->setSpriteResource(m_resource);
  m_button.acquireResources();
  EXPECT_EQ(m_button.getBorder(), TavRect(0, 0, 300, 300)) << "the border stays until the next update";
  m_button.update(0.0f);
  EXPECT_EQ(m_button.getBorder(), TavRect(0, 0, 40, 20));
  EXPECT_FALSE(m_button.isPointInside(350, 450));
  // Dropped with the layer: no animation, no update of the border, no pixel test.
  m_button.releaseResources();
  EXPECT_EQ(m_button.getSprite()->getCurrentAnim(), nullptr);
  m_button.update(0.1f);
  EXPECT_TRUE(m_button.isPointInside(105, 205));  // the transparent corner counts without pixels
}

// A button shown before its picture has come (the cell without its texture: the image still
// loading, or released with the screen that shared it) is measured again each update until the
// picture is there; measured once, it kept an empty border and no click ever reached it.
TEST_F(UIActorButtonTest, AButtonShownBeforeItsPictureTakesTheCellsBorderWhenThePictureComes) {
  GxSpriteResource::ResCell& cell = m_resource->findAnim(TavWString("def"))->getCells()[0];
  cell.texture = nullptr;
  show();
  EXPECT_EQ(m_button.getBorder(), TavRect(0, 0, 0, 0));
  EXPECT_FALSE(m_button.isPointInside(130, 215));
  m_button.update(0.1f);
  EXPECT_FALSE(m_button.isPointInside(130, 215)) << "no picture yet";
  cell.texture = m_texture;
  m_button.update(0.1f);
  EXPECT_EQ(m_button.getBorder(), TavRect(0, 0, 40, 20));
  EXPECT_TRUE(m_button.isPointInside(130, 215));
  EXPECT_FALSE(m_button.isPointInside(105, 205)) << "the transparent corner";
  // Measured: a border set afterwards stays until the animation changes again.
  set("border", "0,0,300,300");
  m_button.update(0.1f);
  EXPECT_EQ(m_button.getBorder(), TavRect(0, 0, 300, 300));
}

TEST_F(UIActorButtonTest, TheHitTestReadsTheCellsAlphaWithTheThresholdAndPaddings) {
  show();
  struct Case {
    const char* threshold;
    const char* pointPadding;
    const char* borderPadding;
    float x, y;  // relative to the button
    bool hit;
  } cases[] = {
      {"0.1", "0,0", "0,0", 20, 15, true},    // opaque
      {"0.1", "0,0", "0,0", 5, 5, false},     // the transparent corner
      {"0", "0,0", "0,0", 5, 5, true},        // no pixel test: the whole cell
      {"0.1", "0,0", "0,0", 8, 5, false},
      {"0.1", "2,2", "0,0", 8, 5, true},      // an opaque texel two away
      {"0.1", "2,2", "0,0", 7, 5, false},     // three away
      {"0.1", "2,2", "0,0", 5, 8, true},
      {"0.1", "0,0", "0,0", 40, 10, false},   // on the border's edge: strict
      {"0", "0,0", "0,0", 0, 10, false},
      {"0", "0,0", "3,3", 41, 10, false},     // inside the grown border, outside the cell
      {"0", "4,4", "3,3", 42.5f, 10, true},   // ... reached by the point padding
      {"0", "4,4", "0,0", 42.5f, 10, false},  // ... but only inside the border
      {"1.5", "0,0", "0,0", 20, 15, false},   // no alpha reaches 1.5 x 255
  };
  for (const Case& c : cases) {
    set("pixelLevelDetection", c.threshold);
    set("pointPadding", c.pointPadding);
    set("borderPadding", c.borderPadding);
    EXPECT_EQ(m_button.isPointInside(100 + c.x, 200 + c.y), c.hit)
        << c.x << "," << c.y << " threshold " << c.threshold << " point " << c.pointPadding << " border "
        << c.borderPadding;
  }
  set("pointPadding", "4,4");
  set("pointPadding", "1,2,3");  // not two numbers: unchanged
  EXPECT_EQ(m_button.getPointPadding(), TavVector2D(4, 4));
  m_button.hide();
  EXPECT_FALSE(m_button.isPointInside(120, 215));
  EXPECT_FALSE(m_button.getSprite()->isVisible());
}

TEST_F(UIActorButtonTest, TheReferencePixelPlacesTheCellAroundThePosition) {
  m_resource->findAnim(TavWString("def"))->getCells()[0].refpixel = TavVector2D(20, 10);
  show();
  set("pixelLevelDetection", "0");
  EXPECT_TRUE(m_button.isPointInside(81, 191));
  EXPECT_FALSE(m_button.isPointInside(79, 191));
  EXPECT_TRUE(m_button.isPointInside(119, 209));
  EXPECT_FALSE(m_button.isPointInside(121, 209));
}

TEST_F(UIActorButtonTest, AScaledButtonDrawsItsPictureAtItsOwnScaleOnce) {
  // Taken by id, as the layer's showing takes it: the sprite draws under the button's matrix.
  ensureResourceModules();
  GxSpriteResource* named = new GxSpriteResource(m_texture);
  GxSpriteResource::ResAnim* anim = named->findAnim(TavWString("def"));
  ASSERT_NE(anim, nullptr);
  anim->getCells()[0].width = 40;
  anim->getCells()[0].height = 20;
  ASSERT_TRUE(ResourceManager::getInstance()->addResource(named, TavWString("Scaled/plate.sprite")));
  set("scale", "2,2");
  set("spriteResource", "Scaled/plate.sprite");
  m_button.update(0.0f);
  TavMatrix2D world;
  m_button.getSprite()->getWorldMatrix(world);
  const TavVector2D far = world.transformPoint(TavVector2D(40, 20));
  const TavVector2D near = world.transformPoint(TavVector2D(0, 0));
  EXPECT_FLOAT_EQ(far.x - near.x, 80.0f);
  EXPECT_FLOAT_EQ(far.y - near.y, 40.0f);
  m_button.getSprite()->setSpriteResource(nullptr);
  ResourceManager::getInstance()->unloadResource(TavWString("Scaled/"));
}

// A popup's fade-out leaves its buttons at alpha 0, and the fade-in of the popup shown again
// starts there. A captioned button's plate keeps its own colour through both (the caption takes
// the fades), also when the layer dropped the sprite's resource and takes it again: given the
// faded actor's colour then, the plate stayed invisible for good.
TEST_F(UIActorButtonTest, ACaptionedButtonShownAgainAfterAFadeOutKeepsItsPlate) {
  ensureResourceModules();
  GxSpriteResource* named = new GxSpriteResource(m_texture);
  ASSERT_TRUE(ResourceManager::getInstance()->addResource(named, TavWString("Faded/plate.sprite")));
  struct Case {
    const char* fault;
    const char* caption;
    TavColour plateAfterFadeIn;
  } cases[] = {
      {"a captioned button's plate stays invisible", "$OK", TavColour(255, 255, 255, 255)},
      {"a picture button does not follow its fade", "", TavColour(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    set("text", c.caption);
    set("spriteResource", "Faded/plate.sprite");
    m_button.acquireResources();
    m_button.update(0.0f);
    // Faded out, the layer leaves the graphics manager and comes back; then the fade-in.
    m_button.setColor(TavColour(255, 255, 255, 0));
    m_button.releaseResources();
    m_button.acquireResources();
    m_button.update(0.0f);
    m_button.setColor(TavColour(255, 255, 255, 255));
    EXPECT_EQ(m_button.getSpriteColor(), c.plateAfterFadeIn);
    m_button.releaseResources();
  }
  ResourceManager::getInstance()->unloadResource(TavWString("Faded/"));
}

TEST_F(UIActorButtonTest, FrameAndRepeatSetBeforeTheLayerIsShownApplyAtTheFirstUpdate) {
  set("spriteAnim", "def");
  set("spriteAnimFrame", "4");
  set("spriteRepeat", "inf");
  set("pauseAnim", "true");
  show();
  GxAnim2DSprite* anim = m_button.getSprite()->getCurrentAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(m_button.getSpriteAnimFrame(), 4.0f);
  EXPECT_EQ(anim->getRepeat(), UIActorButton::kRepeatForever);
  EXPECT_TRUE(anim->isPaused());
  // Paused, stepping changes nothing; resumed, the frame moves.
  m_button.getSprite()->update(0.1f);
  EXPECT_FLOAT_EQ(m_button.getSpriteAnimFrame(), 4.0f);
  m_button.setAnimPaused(false);
  m_button.update(0.0f);
  m_button.getSprite()->update(0.1f);
  EXPECT_GT(m_button.getSpriteAnimFrame(), 4.0f);
  // A colour change selects the named animation again, rewound.
  set("color", "255,255,255,128");
  EXPECT_EQ(m_button.getSpriteColor(), TavColour(255, 255, 255, 128));  // no caption: the sprite
  m_button.update(0.0f);
  EXPECT_FLOAT_EQ(m_button.getSpriteAnimFrame(), 0.0f);
  // With a caption the caption takes the colour.
  set("text", "$OK");
  set("color", "1,2,3,4");
  EXPECT_EQ(m_button.getTextColor(), TavColour(1, 2, 3, 4));
  EXPECT_EQ(m_button.getSpriteColor(), TavColour(255, 255, 255, 128));
}

TEST_F(UIActorButtonTest, SpriteEventsOfTypeEventReachTheButtonByNameAndTarget) {
  GxSpriteResource::ResAnim* anim = m_resource->findAnim(TavWString("def"));
  anim->addEvent(TavWString("a"), animEvent("event", "2", "ping"));
  anim->addEvent(TavWString("b"), animEvent("event", "2", "pong,elsewhere"));
  anim->addEvent(TavWString("c"), animEvent("sound", "2", "click"));
  anim->addEvent(TavWString("d"), animEvent("event", "2", ""));
  anim->addEvent(TavWString("e"), animEvent("event", "8", "late"));
  m_button.setId(TavWString("okButton"));
  show();
  EXPECT_TRUE(m_button.heard.empty());
  m_button.getSprite()->update(0.1f);  // frames 0 to 3
  m_button.update(0.1f);
  using Heard = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(m_button.heard, (Heard{{"ping", "okButton"}, {"pong", "elsewhere"}}));
}

TEST_F(UIActorButtonTest, AHandlerThatDropsTheSpriteLeavesTheOtherEventsOfTheStepIntact) {
  GxSpriteResource::ResAnim* anim = m_resource->findAnim(TavWString("def"));
  anim->addEvent(TavWString("a"), animEvent("event", "2", "leave"));
  anim->addEvent(TavWString("b"), animEvent("event", "2", "after,target"));
  m_button.setId(TavWString("okButton"));
  m_button.dropOnFirst = true;
  show();
  m_button.getSprite()->update(0.1f);
  m_button.update(0.1f);
  using Heard = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(m_button.heard, (Heard{{"leave", "okButton"}, {"after", "target"}}));
  EXPECT_EQ(m_button.getSprite()->getCurrentAnim(), nullptr);
}

TEST_F(UIActorButtonTest, AnUnknownResourceLeavesTheSpriteWithoutOne) {
  show();
  set("spriteResource", "Nowhere/none.sprite");
  EXPECT_FALSE(m_button.getSprite()->hasSpriteResource());
  EXPECT_EQ(utf8(m_button.getSpriteResourceId()), "Nowhere/none.sprite");
  m_button.update(0.1f);  // stops before the animation steps
  AssertCapture capture;
  EXPECT_FALSE(m_button.setAttribute(nullptr));
  EXPECT_TRUE(capture.saw("NULL pointer passet to UIActorButton::setAttribute"));
}

TEST_F(UIActorButtonTest, WritesAnimResourceAndRepeatButNotFramePauseOrMargins) {
  m_button.setId(TavWString("ok"));
  set("spriteAnimFrame", "3");
  set("pauseAnim", "true");
  set("pointPadding", "2,2");
  std::string bare = write();
  EXPECT_NE(bare.find("<UIActor class=\"UIActorButton\" id=\"ok\""), std::string::npos) << bare;
  EXPECT_EQ(bare.find("sprite"), std::string::npos) << bare;
  EXPECT_EQ(bare.find("Padding"), std::string::npos) << bare;
  set("spriteRepeat", "2");
  EXPECT_EQ(write().find("spriteRepeat"), std::string::npos) << "without a resource id";
  set("spriteAnim", "def");
  set("spriteResource", "Nowhere/none.sprite");
  struct Case {
    const char* repeat;
    const char* written;  // null: not written
  } cases[] = {{"true", "inf"}, {"inf", "inf"}, {"0", nullptr}, {"2.5", "2.5"}, {"3", "3"}};
  for (const Case& c : cases) {
    set("spriteRepeat", c.repeat);
    const std::string text = write();
    EXPECT_NE(text.find("spriteAnim=\"def\" spriteResource=\"Nowhere/none.sprite\""), std::string::npos) << text;
    if (c.written) {
      EXPECT_NE(text.find(std::string("spriteRepeat=\"") + c.written + "\""), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("spriteRepeat"), std::string::npos) << text;
    }
  }
}

TEST_F(UIActorButtonTest, TheCaptionDrawsOverThePictureInTheLayer) {
  UILayer layer;
  UIActorButton* button = new UIActorButton();
  ASSERT_TRUE(layer.addActor(button, TavWString("b")));
  const GxLayer2D::ActorList& actors = layer.getLayer2D()->getActors();
  ASSERT_EQ(actors.size(), 2u);
  EXPECT_EQ(actors.begin()->value, button->getSprite());
  EXPECT_EQ(actors.last()->value, button->getTextActor());
  UIActorText* text = new UIActorText();
  ASSERT_TRUE(layer.addActor(text, TavWString("t")));
  layer.moveActorBefore(text, button);
  ASSERT_EQ(actors.size(), 3u);
  EXPECT_EQ(actors.begin()->value, text->getTextActor());
  EXPECT_EQ(actors.last()->value, button->getTextActor());
  ASSERT_TRUE(layer.removeActor(button));
  EXPECT_EQ(actors.size(), 1u);
  delete button;
}
