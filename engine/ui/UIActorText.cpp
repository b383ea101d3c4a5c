/*
 * Shows a caption through an owned text actor and, when it is wider than its clip, runs it as a
 * marquee. setText resolves a key into m_text, which keeps the whole string because update may
 * hand the text actor a shortened one. startScroll records a base position; update then switches
 * between a wait, with the text cut to fit, and a pass driven by scrollStep. A pass moves the
 * actor's own UI position, so getUIPosition answers with the base while the marquee is on.
 */
#include "engine/ui/UIActorText.h"

#include <cstdio>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/StringManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UINames.h"

// Flags of -1 mean that none were given. The timer starts with kFirstScrollWait; later waits are
// set to kScrollWait.
UIActorText::UIActorText()
    : m_pTextActor(new GxActor2DText()),
      m_iTextFlags(-1),
      m_bScrolling(false),
      m_fScrollOffset(0.0f),
      m_fClipWidth(0.0f),
      m_fScrollSpeed(0.0f),
      m_bScrollHold(false),
      m_fScrollTimer(kFirstScrollWait),
      m_iScrollActive(0) {
  m_pTextActor->setParent(this);
}

UIActorText::~UIActorText() {
  // Cut first, so the text actor's destructor finds no parent that is already being destroyed.
  m_pTextActor->setParent(nullptr);
  delete m_pTextActor;  // leaves its 2D layer
}

// Does nothing when the serializer is reading, since writeXml returns at once.
void UIActorText::serialize(Serializer& serializer) { writeXml(serializer); }

void UIActorText::reset() {
  m_textKey = TavWString();
  m_fontId = TavWString();
  m_iTextFlags = -1;
  UIActor::reset();
}

// Text

void UIActorText::setText(const TavWString& key) {
  m_textKey = key;
  // Tested first, so that charAt(0) below has a character to read.
  if (key.isEmptyString()) {
    m_text = TavWString();
  } else if (key.charAt(0) == '$') {
    m_text = key.substring(1);
  } else {
    StringManager* strings = StringManager::peekInstance();
    TavWString found;
    if (strings && strings->getString(key, found)) {
      m_text = found;
    } else {
      m_text = TavWString("#") + key + "#";
    }
  }
  m_pTextActor->setText(m_text);
}

// Returns what the text actor holds now; during the marquee's wait that is the cut text with its
// dots, not m_text.
const TavWString& UIActorText::getText() const { return m_pTextActor->getText(); }

const TavColour& UIActorText::getTextColor() const { return m_pTextActor->getColor(); }

// Colours the text actor alone. The actor's own colour, which the writer uses, stays as it was,
// and onColorChanged copies it over this one.
void UIActorText::setTextColor(const TavColour& colour) { m_pTextActor->setColor(colour); }

void UIActorText::setTextAlpha(uint8_t alpha) { m_pTextActor->setAlpha(alpha); }

void UIActorText::setTextFlags(uint8_t flags) { m_pTextActor->setTextFlags(flags); }

float UIActorText::getTextWidth() const { return m_pTextActor->getTextWidth(); }

// Marquee

void UIActorText::startScroll(float speed, int32_t clipWidth, int32_t clipHeight) {
  // Read before the marquee is on: a restart keeps the base of the running one.
  const TavVector2D base = getUIPosition();
  m_fScrollOffset = 0.0f;
  m_bScrolling = true;
  m_fScrollSpeed = speed;
  m_pTextActor->setClipEnabled(true);
  // The clip's y is counted from the opposite screen edge, hence the subtraction from
  // kScreenHeight. The rectangle stays put while the text moves beneath it.
  m_pTextActor->setClipRect(base.x, kScreenHeight - base.y, static_cast<float>(clipWidth),
                            static_cast<float>(clipHeight));
  m_scrollBase = base;
  // Narrower than the drawn clip by kClipMargin; every later test of whether the text fits uses
  // this width.
  m_fClipWidth = static_cast<float>(clipWidth) - kClipMargin;
}

void UIActorText::stopScroll() {
  m_fScrollSpeed = 0.0f;
  m_fScrollOffset = 0.0f;
  m_bScrolling = false;
  // With speed and offset at zero this step yields no shift, which puts the UI position back at
  // the base.
  scrollStep(0.0f);
  // Nothing updates the text once the marquee is off: show it whole and unclipped again.
  m_pTextActor->setClipEnabled(false);
  m_pTextActor->setText(m_text);
}

void UIActorText::setScrollHold(bool hold) {
  // Releasing the hold starts a full wait; calls that do not change a held state to a free one
  // leave the timer alone.
  if (m_bScrollHold && !hold) m_fScrollTimer = kScrollWait;
  m_bScrollHold = hold;
}

// Moves a pass on by dt. With text 300 wide, a fit width of 200 and speed 50, the overrun is 100:
// the shift grows for 2 seconds, stays at 100 for kScrollRest seconds more, then returns to 0 and
// the pass ends. The timer is refilled on each step, so a full wait follows the pass.
void UIActorText::scrollStep(float dt) {
  m_fScrollTimer = kScrollWait;
  m_fScrollOffset += dt * m_fScrollSpeed;
  const float overrun = m_pTextActor->measureTextWidth(m_text) - m_fClipWidth;
  float shift = m_fScrollOffset;
  if (m_fScrollOffset > overrun + kScrollRest * m_fScrollSpeed) {
    m_fScrollOffset = 0.0f;
    shift = 0.0f;
    m_iScrollActive = 0;
  } else if (m_fScrollOffset > overrun) {
    shift = overrun;  // the end of the text rests at the clip's right edge
  }
  setUIPosition(TavVector2D(m_scrollBase.x - shift, m_scrollBase.y));
}

TavWString UIActorText::cutText() const {
  const TavWString ellipsis("...");
  const int32_t length = static_cast<int32_t>(m_text.length());
  // Tries the longest prefix first and measures it with the dots. At 10 units a character and a
  // width of 65, "Options" fails until "Opt...", which takes 60. If nothing fits, the first
  // character with the dots is used, even though it is too wide.
  for (int32_t n = length; n >= 1; --n) {
    TavWString candidate = m_text.substring(0, n) + ellipsis;
    if (m_pTextActor->measureTextWidth(candidate) < m_fClipWidth) return candidate;
  }
  return m_text.substring(0, 1) + ellipsis;
}

void UIActorText::update(float dt) {
  UIActor::update(dt);
  // Text that fits, or matches the width exactly, is left alone and the timer does not run.
  if (!m_bScrolling || !(m_fClipWidth < m_pTextActor->measureTextWidth(m_text))) return;
  // A hold scrolls at once without waiting and starts pass after pass; otherwise m_iScrollActive
  // carries one pass to its end.
  if (m_bScrollHold || m_iScrollActive > 0) {
    scrollStep(dt);
    m_pTextActor->setText(m_text);
    return;
  }
  m_fScrollTimer -= dt;
  if (m_fScrollTimer <= 0.0f) {
    // Takes effect on the next update; this frame still shows the cut text at the base.
    m_iScrollActive = 1;
    m_fScrollTimer = kScrollWait;
  }
  m_fScrollOffset = 0.0f;
  setUIPosition(m_scrollBase);
  m_pTextActor->setText(cutText());
}

// The stored UI position includes the scroll shift while the marquee runs, so callers get the base
// instead.
TavVector2D UIActorText::getUIPosition() const { return m_bScrolling ? m_scrollBase : UIActor::getUIPosition(); }

// Drawing

void UIActorText::setVisible(bool visible) {
  UIActor::setVisible(visible);
  m_pTextActor->setVisible(visible);
}

void UIActorText::setBlendMode(uint8_t mode) {
  UIActor::setBlendMode(mode);
  m_pTextActor->setBlendMode(mode);
}

void UIActorText::setColorBlend(uint8_t blend) {
  UIActor::setColorBlend(blend);
  m_pTextActor->setColorBlend(blend);
}

void UIActorText::onColorChanged() {
  m_pTextActor->setAlpha(getColor().a);
  m_pTextActor->setColor(getColor());
}

GxActor2D* UIActorText::getGxActor2D() { return m_pTextActor; }

void UIActorText::setLayer(UILayer* layer) {
  UIActor::setLayer(layer);
  if (layer && layer->getLayer2D()) layer->getLayer2D()->addActor(m_pTextActor);
}

void UIActorText::insertIntoLayer(UILayer* layer, UIActor* before) {
  if (!layer || !layer->getLayer2D()) return;
  layer->getLayer2D()->insertActorBefore(m_pTextActor, before ? before->getGxActor2D() : nullptr);
}

bool UIActorText::removeFromLayer() {
  UILayer* layer = getLayer();
  // Done before the base call, while the 2D layer can still be reached through getLayer.
  if (layer && layer->getLayer2D()) layer->getLayer2D()->removeActor(m_pTextActor);
  return UIActor::removeFromLayer();
}

// Attributes and writing

bool UIActorText::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorText::setAttribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  if (name == UINames::kText) {
    setText(attribute->m_value);
    return true;
  }
  if (name == UINames::kTextVisible) {
    m_pTextActor->setVisible(attribute->asBool());
    return true;
  }
  if (name == UINames::kTextFlags) {
    m_iTextFlags = attribute->asInt();
    // The full number is kept for the writer and only its low byte is passed on: 300 is stored as
    // 300 but selects index 44.
    m_pTextActor->setTextFlagsByIndex(static_cast<uint8_t>(m_iTextFlags & 0xFF));
    return true;
  }
  if (name == UINames::kTextFont) {
    m_fontId = attribute->m_value;
    m_pTextActor->setFont(GxFontResource::findFont(m_fontId));
    return true;
  }
  if (name == UINames::kTextColor || name == UINames::kTextOffset) {
    TavArray<float> v;
    attribute->asRealArray(v);
    const uint32_t n = v.size();
    if (name == UINames::kTextOffset) {
      if (n >= 2) m_pTextActor->setTextOffset(TavVector2D(v[0], v[1]));
    } else if (n == 3 || n == 4) {
      setColor(TavColour(colourChannel(v[0]), colourChannel(v[1]), colourChannel(v[2]),
                         n == 4 ? colourChannel(v[3]) : static_cast<uint8_t>(255)));
    }
    return true;
  }
  if (name == UINames::kTextLayout) {
    if (attribute->m_value == "none") m_pTextActor->setLayout(0);
    if (attribute->m_value == "simple") m_pTextActor->setLayout(1);
    return true;
  }
  if (name == UINames::kTextLineLength) {
    // A line length or line spacing has the same effect as "simple", so a "none" that comes later
    // in the attributes turns the layout off again.
    m_pTextActor->setLayout(1);
    m_pTextActor->setLineLength(attribute->asFloat());
    return true;
  }
  if (name == UINames::kTextLineSpacing) {
    m_pTextActor->setLayout(1);
    m_pTextActor->setLineSpacing(attribute->asFloat());
    return true;
  }
  if (name == UINames::kTextCharSpacing) {
    m_pTextActor->setCharSpacing(TavVector2D(attribute->asFloat(), 0.0f));
    return true;
  }
  return UIActor::setAttribute(attribute);
}

void UIActorText::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  serializer.writeAttribute("class", getClassName());
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActorText::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIActor::writeAttributes(serializer);
  // An actor without a text key writes no colour, font or flags either.
  if (m_textKey.isEmptyString()) return;
  serializer.writeAttribute("text", TavWStringToChar(m_textKey).c_str());
  const TavColour& c = getColor();
  char text[48];
  // Four numbers in the form the text colour attribute reads back, alpha included.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", c.r, c.g, c.b, c.a);
  serializer.writeAttribute("textColor", text);
  if (!m_fontId.isEmptyString()) serializer.writeAttribute("textFont", TavWStringToChar(m_fontId).c_str());
  if (m_iTextFlags >= 0) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(m_iTextFlags));
    serializer.writeAttribute("textFlags", text);
  }
}
