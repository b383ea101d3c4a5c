/*
 * Implements a button: a UI text actor that also owns a sprite, which is drawn as its picture and
 * used for pixel-exact hit tests. Setters for animation, frame and repeat count only store the
 * value and raise a flag; update applies them in a fixed order once the sprite has a current
 * animation. Events fired by that animation are then passed to the button's own UI handlers.
 * Visibility and blending go to both caption and sprite, whereas a colour change goes to the
 * caption if it has text and otherwise to the sprite.
 */
#include "engine/ui/UIActorButton.h"

#include <cstdio>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UINames.h"

UIActorButton::UIActorButton()
    : m_pSprite(new GxActor2DSprite()),
      m_bAnimChanged(false),
      m_bBorderPending(false),
      m_fAnimFrame(0.0f),
      m_bFramePending(false),
      m_bAnimPaused(false),
      m_fAnimRepeat(0.0f),
      m_bRepeatPending(false),
      m_fAlphaThreshold(kDefaultAlphaThreshold) {
  m_pSprite->setParent(this);
}

UIActorButton::~UIActorButton() {
  // The link is cut first, so the sprite is not destroyed while it still points at a
  // half-destroyed parent.
  m_pSprite->setParent(nullptr);
  delete m_pSprite;  // leaves its 2D layer
}

void UIActorButton::serialize(Serializer& serializer) { writeXml(serializer); }

void UIActorButton::reset() { UIActorText::reset(); }

// Sprite state

void UIActorButton::setSpriteAnim(const TavWString& name) {
  // Only the latest name set before the next applying update takes effect; an empty name leaves
  // the sprite's animation as it is.
  m_spriteAnim = name;
  m_bAnimChanged = true;
}

void UIActorButton::setSpriteAnimFrame(float frame) {
  m_fAnimFrame = frame;
  m_bFramePending = true;
}

float UIActorButton::getSpriteAnimFrame() const {
  // Reports the frame the sprite is really on, so a frame just passed to setSpriteAnimFrame does
  // not show here until update has applied it.
  const GxAnim2DSprite* anim = m_pSprite->getCurrentAnim();
  return anim ? anim->getFrame() : 0.0f;
}

void UIActorButton::setSpriteRepeat(float count) {
  m_fAnimRepeat = count;
  m_bRepeatPending = true;
}

void UIActorButton::setSpriteAlpha(uint8_t alpha) { m_pSprite->setAlpha(alpha); }

const TavColour& UIActorButton::getSpriteColor() const { return m_pSprite->getColor(); }

void UIActorButton::setSpriteColor(const TavColour& colour) { m_pSprite->setColor(colour); }

void UIActorButton::takeSpriteResource() {
  TavResource* resource = ResourceManager::getInstance()->getResource(m_spriteResource);
  // The cast gives null for a resource of another type, and the sprite is then left without one.
  m_pSprite->setSpriteResource(dynamic_cast<GxSpriteResource*>(resource));
  // The sprite's parent is this actor, whose scale it draws under already: taking the scale as
  // its own as well would draw a scaled button at the square of its scale.
  // The colour goes where onColorChanged sends it: a button with a caption keeps the sprite's
  // own. (Given the actor's colour here, a captioned button shown again after a fade-out took
  // its alpha 0, and its plate stayed invisible: no later colour change reaches the sprite.)
  if (getTextActor()->getText().isEmptyString()) m_pSprite->setColor(getColor());
  // The new resource has to be given the wanted animation and frame again; the last requested
  // frame is used, or 0 if none was ever set.
  m_bAnimChanged = true;
  m_bFramePending = true;
}

void UIActorButton::acquireResources() {
  // Loads only when the sprite has no resource and a name is known. Otherwise the flags below make
  // the next update select the animation and the frame again.
  if (!m_pSprite->hasSpriteResource() && !m_spriteResource.isEmptyString()) {
    takeSpriteResource();
    return;
  }
  m_bAnimChanged = true;
  m_bFramePending = true;
}

// The resource name is kept, which lets acquireResources fetch it again later.
void UIActorButton::releaseResources() { m_pSprite->setSpriteResource(nullptr); }

// Frame update

void UIActorButton::update(float dt) {
  UIActorText::update(dt);
  // Returning here leaves the flags raised, so requests made before the resource is there are
  // applied later.
  if (!m_pSprite->getCurrentAnim()) return;
  if (m_bAnimChanged) {
    // Selected before the steps below, since the repeat count, frame and cell size must apply to
    // the new animation.
    if (!m_spriteAnim.isEmptyString()) m_pSprite->setAnim(m_spriteAnim);
    m_bAnimChanged = false;
    m_bRepeatPending = true;
    m_bBorderPending = true;
  }
  if (m_bBorderPending) {
    TavVector2D cell;
    m_pSprite->getCellSize(cell);
    setBorder(TavRect(0.0f, 0.0f, cell.x, cell.y));
    // While the cell has no size the flag stays up and the border is measured again at the next
    // update.
    m_bBorderPending = cell.x <= 0.0f && cell.y <= 0.0f;
  }
  // Fetched again because setAnim above may have changed the current animation.
  GxAnim2DSprite* anim = m_pSprite->getCurrentAnim();
  anim->setPaused(m_bAnimPaused);
  if (m_bRepeatPending) {
    anim->setRepeat(m_fAnimRepeat);
    m_bRepeatPending = false;
  }
  if (m_bFramePending) {
    anim->setFrame(m_fAnimFrame);
    m_bFramePending = false;
  }
  raiseAnimEvents();
}

void UIActorButton::raiseAnimEvents() {
  // Copied out before any handler runs: a handler that switches the layer makes it drop this
  // sprite's animations, and their events with them.
  TavArray<UIEvent> events;
  {
    TavList<GxAnim::TriggeredEvent> triggered;
    m_pSprite->getCurrentAnim()->collectTriggeredEvents(triggered, 255);
    for (auto* n = triggered.begin(); n != triggered.end(); n = n->next) {
      const GxAnimEvent* event = n->value.event;
      // The type must be "event" and there must be a parameter, because the first one is read
      // below.
      if (!event || event->getParams().size() == 0 || event->getType() != "event") continue;
      const TavArray<TavWString>& params = event->getParams();
      // The first parameter names the UI event and the second is its argument: "open,door" gives
      // ("open", "door"), while "open" alone gets this button's id as its argument.
      events.add(UIEvent(params[0], params.size() >= 2 ? params[1] : getId()));
    }
  }
  for (uint32_t i = 0; i < events.size(); ++i) handleUIEvent(&events[i]);
}

// Drawing

void UIActorButton::setVisible(bool visible) {
  UIActorText::setVisible(visible);
  // Overrides what the sprite-visibility attribute set before, so showing the button also shows a
  // picture hidden on its own.
  m_pSprite->setVisible(visible);
}

void UIActorButton::setBlendMode(uint8_t mode) {
  UIActorText::setBlendMode(mode);
  m_pSprite->setBlendMode(mode);
}

void UIActorButton::setColorBlend(uint8_t blend) {
  UIActorText::setColorBlend(blend);
  m_pSprite->setColorBlend(blend);
}

void UIActorButton::onColorChanged() {
  if (!getTextActor()->getText().isEmptyString()) {
    UIActorText::onColorChanged();
  } else {
    m_pSprite->setColor(getColor());
  }
  // Makes the next update select the animation again and reapply the repeat count and the border;
  // the frame is not requested again.
  m_bAnimChanged = true;
}

// Other actors inserted before this button are placed before the sprite, and so below both picture
// and caption.
GxActor2D* UIActorButton::getGxActor2D() { return m_pSprite; }

void UIActorButton::setLayer(UILayer* layer) {
  // The sprite has to be added before the caption, as the layer draws in that order.
  if (layer && layer->getLayer2D()) layer->getLayer2D()->addActor(m_pSprite);
  UIActorText::setLayer(layer);  // the caption above the picture
}

void UIActorButton::insertIntoLayer(UILayer* layer, UIActor* before) {
  if (!layer || !layer->getLayer2D()) return;
  layer->getLayer2D()->insertActorBefore(m_pSprite, before ? before->getGxActor2D() : nullptr);
  UIActorText::insertIntoLayer(layer, before);
}

bool UIActorButton::removeFromLayer() {
  // Read before the base call, because UIActor's removeFromLayer clears the layer pointer.
  UILayer* layer = getLayer();
  if (layer && layer->getLayer2D()) layer->getLayer2D()->removeActor(m_pSprite);
  return UIActorText::removeFromLayer();
}

// Hit test

bool UIActorButton::isPointInside(const TavVector2D& point) {
  if (!isVisible()) return false;
  const TavRect& border = getBorder();
  // The padding widens the border on both sides: a 64 x 32 border with padding (4, 2) is tested
  // from (-4, -2) with size 72 x 36.
  const TavRect test(border.x - m_borderPadding.x, border.y - m_borderPadding.y, border.width + 2.0f * m_borderPadding.x,
                     border.height + 2.0f * m_borderPadding.y);
  TavVector2D reference;
  if (m_pSprite->hasSpriteResource()) m_pSprite->getCellRefPixel(reference);
  // The cell's reference pixel shifts the origin: at x position 100 with a reference of 32 and no
  // rotate centre, the border starts at 68.
  const TavVector2D local = point - (UIActor::getUIPosition() + getPosition() - reference - getRotateCenter());
  if (!test.contains(local)) return false;
  // Without a picture there are no pixels to look at, so the border alone decides.
  if (!m_pSprite->hasSpriteResource()) return true;
  // Takes the point as it came in, not the local one used for the border.
  return m_pSprite->hitTestPixel(point.x, point.y, m_fAlphaThreshold, m_pointPadding);
}

// Attributes and writing

bool UIActorButton::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorButton::setAttribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  if (name == UINames::kSpriteVisible) {
    m_pSprite->setVisible(attribute->asBool());
    return true;
  }
  if (name == UINames::kPauseAnim) {
    setAnimPaused(attribute->asBool());
    return true;
  }
  if (name == UINames::kSpriteAnim) {
    setSpriteAnim(attribute->m_value);
    return true;
  }
  if (name == UINames::kSpriteAnimFrame) {
    setSpriteAnimFrame(attribute->asFloat());
    return true;
  }
  if (name == UINames::kSpriteRepeat) {
    // Both words select endless repetition; writeAttributes writes it back as "inf".
    const bool forever = attribute->m_value == "inf" || attribute->m_value == "true";
    setSpriteRepeat(forever ? kRepeatForever : attribute->asFloat());
    return true;
  }
  if (name == UINames::kSpriteResource) {
    // Loads at once instead of waiting for update, and the name is kept for a later
    // acquireResources and for the writer.
    m_spriteResource = attribute->m_value;
    takeSpriteResource();
    return true;
  }
  if (name == "pixelLevelDetection") {
    m_fAlphaThreshold = attribute->asFloat();
    return true;
  }
  const bool isBorder = name == "borderPadding", isPoint = name == "pointPadding";
  if (isBorder || isPoint) {
    TavArray<float> v;
    attribute->asRealArray(v);
    // A list that does not hold exactly two numbers leaves the padding unchanged, yet the
    // attribute still counts as handled.
    if (v.size() == 2) (isBorder ? m_borderPadding : m_pointPadding) = TavVector2D(v[0], v[1]);
    return true;
  }
  return UIActorText::setAttribute(attribute);
}

void UIActorButton::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  // The element has the same name as a plain UIActor's, so this attribute is what tells the kinds
  // apart.
  serializer.writeAttribute("class", getClassName());
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActorButton::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIActorText::writeAttributes(serializer);
  if (!m_spriteAnim.isEmptyString()) serializer.writeAttribute("spriteAnim", TavWStringToChar(m_spriteAnim).c_str());
  // The repeat count is written only together with a resource name; without one the writer stops
  // here.
  if (m_spriteResource.isEmptyString()) return;
  serializer.writeAttribute("spriteResource", TavWStringToChar(m_spriteResource).c_str());
  // 0 is the constructor's value, so leaving it out loses nothing when the data is read back.
  if (m_fAnimRepeat == 0.0f) return;
  char text[48];
  if (m_fAnimRepeat >= kRepeatForever) {
    std::snprintf(text, sizeof text, "inf");
  } else {
    std::snprintf(text, sizeof text, "%g", static_cast<double>(m_fAnimRepeat));
  }
  serializer.writeAttribute("spriteRepeat", text);
}
