/*
 * Runs a one-line text editor on three text actors and one rectangle. Events enter at
 * handleUIEvent, which turns a stylus point into a character index or a key code into an edit;
 * setSelection, insertText and deleteBackward then redistribute the text over the pieces. The
 * array of advances is shared by drawing and hit testing: layoutPieces places the pieces and the
 * caret from it and charIndexAt searches it, so an edit must change text, caret and advances
 * together. Nothing is laid out until setFont has supplied a font, and setFont measures whatever
 * text is already there. Between events, update only blinks the caret.
 */
#include "engine/ui/UIActorTextField.h"

#include <cstdio>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/text/Utf.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"

namespace {

// The pieces anchor by the font's baseline at their left edge.
constexpr uint8_t kPieceFlags = GxActor2DText::kAnchorBaseline;
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kFirstPrintable = 32;
// Delete lies above the first printable value, so the range test alone would type it as a
// character.
constexpr uint16_t kDelete = 0x7F;

}  // namespace

// The four actors are created here and stay the field's own until the destructor. The rectangle
// starts with no size and gets its first real one from layoutPieces, once there is a font.
UIActorTextField::UIActorTextField()
    : m_bReadOnly(false), m_pTextBefore(new GxActor2DText()), m_pTextSelected(new GxActor2DText()),
      m_pTextAfter(new GxActor2DText()), m_pCaret(new GxActor2DRect(0.0f, 0.0f, 0.0f, 0.0f, true)), m_iTextFlags(-1),
      m_fLineWidth(0.0f), m_bFocused(false), m_iMaxLength(0), m_pFont(nullptr), m_fBlinkTimer(0.0f), m_iCaret(0),
      m_iSelAnchor(0), m_iSelEnd(0) {
  setFocusable(true);
  GxActor2DText* pieces[] = {m_pTextBefore, m_pTextSelected, m_pTextAfter};
  // With the field as parent, the pieces are placed in the field's own coordinates, so
  // layoutPieces can count x from 0 at the left edge.
  for (GxActor2DText* piece : pieces) {
    piece->setTextFlags(kPieceFlags);
    piece->setParent(this);
  }
  m_pCaret->setParent(this);
}

UIActorTextField::~UIActorTextField() {
  // Nothing is sent on the way out: no one could act on an event about a field that is gone.
  GxActor2D* actors[] = {m_pCaret, m_pTextSelected, m_pTextAfter, m_pTextBefore};
  // Each actor is taken off the field's transform before it is deleted, so the field is not left
  // with a child that no longer exists.
  for (GxActor2D* actor : actors) {
    actor->setParent(nullptr);
    delete actor;
  }
}

// Text and selection

uint32_t UIActorTextField::textLength() const {
  return m_pTextBefore->getText().length() + m_pTextSelected->getText().length() + m_pTextAfter->getText().length();
}

TavWString UIActorTextField::getText() const {
  return m_pTextBefore->getText() + m_pTextSelected->getText() + m_pTextAfter->getText();
}

int32_t UIActorTextField::getSelectionEnd() const {
  // The caret index is where the selection starts, so adding the selected length gives its
  // exclusive end; without a selection both are equal.
  return m_iCaret + static_cast<int32_t>(m_pTextSelected->getText().length());
}

bool UIActorTextField::hasSelection() const { return !m_pTextSelected->getText().isEmptyString(); }

void UIActorTextField::setText(const TavWString& text) {
  // Only this method stores the attribute text, and writeAttributes writes that copy. Typing and
  // deleting change the pieces but not what is written.
  m_textAttr = text;
  m_pTextBefore->setText(text);
  m_pTextSelected->setText(UINames::kEmpty);
  m_pTextAfter->setText(UINames::kEmpty);
  m_iCaret = static_cast<int32_t>(text.length());
  measureText();
  sendTextEvent(!text.isEmptyString());
}

// With "hello", (1, 3) gives the pieces "h", "el" and "lo" and caret 1. The end is brought into
// range before the two are compared, so a start past the text falls back to the end. A reversed
// pair is not swapped but collapses: (4, 2) leaves the caret at 2 with nothing selected, so
// callers must order their indices.
void UIActorTextField::setSelection(int32_t start, int32_t end) {
  const int32_t length = static_cast<int32_t>(textLength());
  if (start < 0) start = length;
  if (end < 0 || end > length) end = length;
  if (start > end) start = end;
  // A copy of the joined text is needed, because getText reads the very pieces that are rewritten
  // below.
  const TavWString whole = getText();
  m_iCaret = start;
  m_pTextBefore->setText(whole.substring(0, start));
  m_pTextSelected->setText(whole.substring(start, end));
  m_pTextAfter->setText(whole.substring(end));
  // The highlight is the caret's rectangle, which blinking may have just hidden, so it is shown
  // again here. Without a selection its visibility is left to update.
  if (hasSelection()) m_pCaret->setVisible(isVisible());
  layoutPieces();
}

void UIActorTextField::moveCaretLeft() { setCaret(m_iCaret > 0 ? m_iCaret - 1 : 0); }

void UIActorTextField::moveCaretRight() {
  const int32_t length = static_cast<int32_t>(textLength());
  setCaret(m_iCaret < length ? m_iCaret + 1 : length);
}

// The selected units start at the caret index, so their advances are removed from there, and the
// count is read before the piece is emptied. The caret stays where it is. Layout and the event are
// left to the caller.
void UIActorTextField::dropSelection() {
  const uint32_t count = m_pTextSelected->getText().length();
  m_charWidths.remove(static_cast<uint32_t>(m_iCaret), count);
  m_pTextSelected->setText(UINames::kEmpty);
}

void UIActorTextField::insertText(const TavWString& text) {
  bool send = false;
  if (hasSelection()) {
    dropSelection();
    send = true;
  }
  // Counted after the selection is gone, so the units being replaced free their room under the
  // limit.
  const uint32_t kept = m_pTextBefore->getText().length() + m_pTextAfter->getText().length();
  uint32_t count = text.length();
  if (m_iMaxLength != 0) {
    // With a limit of 10 and 8 units kept, room is 2 and a text of 5 is cut to its first 2. The
    // subtraction is signed because setText does not apply the limit, so the kept text may already
    // be longer; nothing is inserted then, though a dropped selection is still reported.
    const int64_t room = static_cast<int64_t>(m_iMaxLength) - static_cast<int64_t>(kept);
    if (room <= 0) {
      count = 0;
    } else if (static_cast<int64_t>(count) > room) {
      count = static_cast<uint32_t>(room);
    }
  }
  if (count > 0) {
    send = true;
    const uint32_t at = static_cast<uint32_t>(m_iCaret);
    // Placeholders go in first so that the array is as long as the new text before any unit is
    // measured. Inserting 2 units at index 3 moves the old advance 3 to index 5; the loop below
    // then measures 3, 4 and 5.
    for (uint32_t i = 0; i < count; ++i) m_charWidths.insertAt(0.0f, at);
    m_pTextBefore->setText(m_pTextBefore->getText() + text.substring(0, static_cast<int32_t>(count)));
    m_iCaret += static_cast<int32_t>(count);
    // The inserted units and the one after them: a pair may have been completed or split.
    if (at > 0) remeasureAt(at - 1);
    for (uint32_t i = at; i <= at + count; ++i) remeasureAt(i);
  }
  // "textCleared" only when nothing is left.
  if (send) sendTextEvent(!m_pTextBefore->getText().isEmptyString() || !m_pTextAfter->getText().isEmptyString());
  layoutPieces();
}

void UIActorTextField::deleteBackward() {
  if (hasSelection()) {
    dropSelection();
  } else if (m_iCaret > 0) {
    const TavWString& before = m_pTextBefore->getText();
    // The before piece is as long as the caret index, so this is the unit just left of the caret,
    // and the same index finds its advance.
    const uint32_t last = before.length() - 1;
    m_pTextBefore->setText(before.substring(0, static_cast<int32_t>(last)));
    m_charWidths.remove(last, 1);
    --m_iCaret;
    // The unit now last before the caret has a new right neighbour, and the advance of a high
    // surrogate depends on that neighbour.
    if (last > 0) remeasureAt(last - 1);
  } else {
    return;
  }
  // The unit that now follows the caret has a new left neighbour. At the end of the text there is
  // no such unit and remeasureAt does nothing.
  remeasureAt(static_cast<uint32_t>(m_iCaret));
  layoutPieces();
  sendTextEvent(!m_pTextBefore->getText().isEmptyString() || !m_pTextAfter->getText().isEmptyString());
}

void UIActorTextField::sendTextEvent(bool changed) {
  if (UIManager* manager = getUIManager())
    manager->sendEvent(UIEvent(changed ? TavWString("textChanged") : TavWString("textCleared"), getId()));
}

// Measures and layout

float UIActorTextField::measureUnit(const TavWString& text, uint32_t index) const {
  if (!m_pFont) return 0.0f;
  const uint16_t unit = text.charAt(index);
  // The pair's advance is already counted at its high unit, so a sum over both counts the
  // character once.
  if (isLowSurrogate(unit) && index > 0 && isHighSurrogate(text.charAt(index - 1))) return 0.0f;
  if (isHighSurrogate(unit) && isLowSurrogate(text.charAt(index + 1))) {
    return m_pFont->getCharAdvance(combineSurrogates(unit, text.charAt(index + 1)));
  }
  return m_pFont->getCharAdvance(unit);
}

void UIActorTextField::measureText() {
  const TavWString whole = getText();
  const uint32_t length = whole.length();
  m_charWidths.resize(length);
  for (uint32_t i = 0; i < length; ++i) m_charWidths[i] = measureUnit(whole, i);
  layoutPieces();
}

void UIActorTextField::remeasureAt(uint32_t index) {
  // Without a font the stored 0 is already right, and an index past the last unit is allowed, so
  // callers may ask for the neighbour of an edit without checking.
  if (!m_pFont || index >= m_charWidths.size()) return;
  m_charWidths[index] = measureUnit(getText(), index);
}

float UIActorTextField::sumWidths(uint32_t start, uint32_t count) const {
  float sum = 0.0f;
  for (uint32_t i = start; i < start + count && i < m_charWidths.size(); ++i) sum += m_charWidths[i];
  return sum;
}

// Walks x from left to right over the pieces. With advances 10 and 8 before the caret and 7 and 9
// selected, the caret stands at 18, the highlight is 16 wide and the last piece starts at 34. Each
// piece is also shifted by the left bound of its own box, but that shift is not added to x, so it
// cannot build up from piece to piece.
void UIActorTextField::layoutPieces() {
  if (!m_pFont) return;
  float x = 0.0f;
  const float y = m_pFont->getAscender();
  const float lineHeight = m_pFont->getLineHeight();
  float lowerX, lowerY, upperX, upperY;
  const TavWString& before = m_pTextBefore->getText();
  if (!before.isEmptyString()) {
    m_pFont->getBBox(before, lowerX, lowerY, upperX, upperY);
    m_pTextBefore->setPosition(TavVector2D(x + lowerX, y));
    x += sumWidths(0, before.length());
  }
  m_pCaret->setPosition(TavVector2D(x, 0.0f));
  const TavWString& selected = m_pTextSelected->getText();
  if (!selected.isEmptyString()) {
    m_pFont->getBBox(selected, lowerX, lowerY, upperX, upperY);
    m_pTextSelected->setPosition(TavVector2D(x + lowerX, y));
    // The selection's advances begin at the caret index, since one advance is held for each unit
    // before it.
    const float width = sumWidths(static_cast<uint32_t>(m_iCaret), selected.length());
    x += width;
    m_pCaret->setRect(0.0f, 0.0f, width, lineHeight);
  } else {
    m_pCaret->setRect(0.0f, 0.0f, 1.0f, lineHeight);
  }
  const TavWString& after = m_pTextAfter->getText();
  if (!after.isEmptyString()) {
    m_pFont->getBBox(after, lowerX, lowerY, upperX, upperY);
    m_pTextAfter->setPosition(TavVector2D(x + lowerX, y));
  }
}

int32_t UIActorTextField::charIndexAt(const TavVector2D& local) const {
  float sum = 0.0f;
  for (uint32_t i = 0; i < m_charWidths.size(); ++i) {
    // Comparing with the middle of a character sends a point to the nearer gap. With three
    // advances of 10, x = 14 gives index 1 because 15 is the first middle beyond it, while x = 16
    // gives index 2.
    if (sum + m_charWidths[i] / 2.0f > local.x) return static_cast<int32_t>(i);
    sum += m_charWidths[i];
  }
  return static_cast<int32_t>(m_charWidths.size());
}

void UIActorTextField::updateFieldRect() {
  // Without a font there is no line height, so the rectangle keeps its last value; setFont calls
  // this again when the font arrives.
  if (m_pFont) m_fieldRect.set(0.0f, 0.0f, m_fLineWidth, m_pFont->getLineHeight());
}

void UIActorTextField::setLineWidth(float width) {
  m_fLineWidth = width;
  updateFieldRect();
}

void UIActorTextField::setFont(GxFont* font) {
  m_pFont = font;
  m_pTextBefore->setFont(font);
  m_pTextSelected->setFont(font);
  m_pTextAfter->setFont(font);
  updateFieldRect();
  // Advances belong to one font, so the whole text is measured again, which also places the
  // pieces. With a null font the advances become 0 and the pieces stay where they were.
  measureText();
}

// Colour, visibility, blending

void UIActorTextField::setFieldColor(const TavColour& colour) {
  setColor(colour);
  m_pTextBefore->setColor(colour);
  m_pTextAfter->setColor(colour);
  m_pCaret->setColor(colour);
  // The highlight behind this piece has the field's colour, so the inverse stands out from it:
  // (255, 200, 0) gives (0, 55, 255).
  m_pTextSelected->setColor(TavColour(255u - colour.r, 255u - colour.g, 255u - colour.b, 255u));
}

TavColour UIActorTextField::getTextColor() const { return m_pTextBefore->getColor(); }

// Changes the drawn alpha only. The actor's own colour, which writeAttributes writes, stays as it
// is.
void UIActorTextField::setTextAlpha(uint8_t alpha) {
  m_pTextBefore->setAlpha(alpha);
  m_pTextAfter->setAlpha(alpha);
  m_pCaret->setAlpha(alpha);
}

void UIActorTextField::onColorChanged() { setFieldColor(getColor()); }

void UIActorTextField::setVisible(bool visible) {
  UIActor::setVisible(visible);
  m_pTextBefore->setVisible(visible);
  m_pTextSelected->setVisible(visible);
  m_pTextAfter->setVisible(visible);
  // A plain caret is not switched here: update turns it on by blinking, or off when the field is
  // hidden or not being edited.
  if (hasSelection()) m_pCaret->setVisible(visible);
}

void UIActorTextField::setBlendMode(uint8_t mode) {
  UIActor::setBlendMode(mode);
  m_pTextBefore->setBlendMode(mode);
  m_pTextAfter->setBlendMode(mode);
  m_pCaret->setBlendMode(mode);
}

void UIActorTextField::setColorBlend(uint8_t blend) {
  UIActor::setColorBlend(blend);
  m_pTextBefore->setColorBlend(blend);
  m_pTextAfter->setColorBlend(blend);
  m_pCaret->setColorBlend(blend);
}

// Layer

GxActor2D* UIActorTextField::getGxActor2D() { return m_pCaret; }

void UIActorTextField::setLayer(UILayer* layer) {
  UIActor::setLayer(layer);
  GxLayer2D* layer2D = layer ? layer->getLayer2D() : nullptr;
  // A null layer reaches only the base class; taking the actors out of a layer is the work of
  // removeFromLayer.
  if (!layer2D) return;
  // The caret and the highlight draw below the text.
  layer2D->addActor(m_pCaret);
  layer2D->addActor(m_pTextSelected);
  layer2D->addActor(m_pTextAfter);
  layer2D->addActor(m_pTextBefore);
}

void UIActorTextField::insertIntoLayer(UILayer* layer, UIActor* before) {
  GxLayer2D* layer2D = layer ? layer->getLayer2D() : nullptr;
  if (!layer2D) return;
  GxActor2D* reference = before ? before->getGxActor2D() : nullptr;
  // Each call inserts directly before the same reference, so the order of the calls is the drawing
  // order: the rectangle first, then the three texts over it.
  layer2D->insertActorBefore(m_pCaret, reference);
  layer2D->insertActorBefore(m_pTextSelected, reference);
  layer2D->insertActorBefore(m_pTextAfter, reference);
  layer2D->insertActorBefore(m_pTextBefore, reference);
}

bool UIActorTextField::removeFromLayer() {
  // The layer is looked up and the four actors are taken out before the base class does its own
  // removal.
  if (UILayer* layer = getLayer()) {
    if (GxLayer2D* layer2D = layer->getLayer2D()) {
      layer2D->removeActor(m_pCaret);
      layer2D->removeActor(m_pTextSelected);
      layer2D->removeActor(m_pTextAfter);
      layer2D->removeActor(m_pTextBefore);
    }
  }
  return UIActor::removeFromLayer();
}

bool UIActorTextField::isPointInside(const TavVector2D& point) {
  if (!isVisible() || !isEnabled()) return false;
  // Uses the same origin as toLocal, and the two must stay alike, or a click would count as a hit
  // yet be matched to the wrong character. With the origin at (100, 50), the point (130, 60) is
  // tested as (30, 10).
  return m_fieldRect.contains(point - ((getUIPosition() + getPosition()) - getRotateCenter()));
}

// Life cycle

void UIActorTextField::reset() {
  m_iTextFlags = -1;
  // Only the font's id is forgotten. The font pointer stays, so a text set after the reset is
  // still measured and drawn with it until setFont is called.
  m_fontId = UINames::kEmpty;
  m_textAttr = UINames::kEmpty;
  setText(UINames::kEmpty);
  UIActor::reset();
}

void UIActorTextField::update(float dt) {
  UIActor::update(dt);
  if (isVisible() && m_bFocused && isEnabled() && !m_bReadOnly) {
    // The rectangle is the highlight now and must stay lit, so it does not blink and the timer
    // stands still.
    if (hasSelection()) return;
    m_fBlinkTimer += dt;
    // The timer restarts from 0 and the excess is dropped: with steps of 0.2 seconds the caret
    // toggles on every third update.
    if (m_fBlinkTimer > kBlinkSeconds) {
      m_fBlinkTimer = 0.0f;
      m_pCaret->setVisible(!m_pCaret->isVisible());
    }
  } else if (m_pCaret->isVisible() && !hasSelection()) {
    // Reached when the field is hidden, unfocused, disabled or read-only, so a caret left lit by
    // blinking goes out at the next update.
    m_pCaret->setVisible(false);
  }
}

// UIObject

TavVector2D UIActorTextField::toLocal(const UIEvent& event) const {
  const TavVector2D point(event.m_pInput->getX(), event.m_pInput->getY());
  return point - ((getUIPosition() + getPosition()) - getRotateCenter());
}

void UIActorTextField::handleUIEvent(UIEvent* event) {
  UIActor::handleUIEvent(event);
  if (!event || !isEnabled()) return;
  const TavWString& name = event->m_event;
  if (name == UINames::kStylusDown) {
    if (m_bReadOnly || !event->m_pInput) return;
    const int32_t index = charIndexAt(toLocal(*event));
    // A click also ends a selection that starts at the clicked character.
    if (index != m_iCaret || hasSelection()) setCaret(index);
    // The anchor is taken from the caret after it has moved, and stays put during the drag.
    m_iSelAnchor = m_iCaret;
    m_iSelEnd = m_iCaret;
  } else if (name == UINames::kStylusDrag) {
    if (!m_bFocused || m_bReadOnly || !event->m_pInput) return;
    const int32_t index = charIndexAt(toLocal(*event));
    // Most small movements stay on one character, and the selection is rebuilt only when the index
    // changes.
    if (index == m_iSelEnd) return;
    // The anchor, not the caret, is the fixed end, because the caret follows the lower index.
    // After a press at 4, dragging to 1 selects 1 to 4, and dragging on to 6 selects 4 to 6.
    setSelection(index < m_iSelAnchor ? index : m_iSelAnchor, index > m_iSelAnchor ? index : m_iSelAnchor);
    m_iSelEnd = index;
  } else if (name == UINames::kFocused) {
    m_bFocused = true;
    // Both indices mean the end of the text, so gaining focus drops a selection and puts the caret
    // last.
    setSelection(-1, -1);
  } else if (name == UINames::kDefocused) {
    // A highlight stays visible without focus; only the plain caret goes out.
    if (!hasSelection()) m_pCaret->setVisible(false);
    m_bFocused = false;
  } else if (name == UINames::kButtonCodePress) {
    if (!m_bFocused || m_bReadOnly || !event->m_pInput) return;
    // The key code sits in the low byte; the whole 16-bit character above it.
    const uint32_t code = event->m_pInput->getCode();
    // "A" is 65, so its code is 65 x 256 plus the key byte, and the shift gives 65 back.
    const uint16_t character = static_cast<uint16_t>((code >> 8) & 0xFFFFu);
    const uint32_t key = code & 0xFFu;
    // The character is tested before the key byte, so a printable character is typed even when its
    // key byte equals that of an arrow key. Delete matches none of the branches and is ignored.
    if (character >= kFirstPrintable && character != kDelete) {
      insertText(TavWString(character));
    } else if (character == kBackspace) {
      deleteBackward();
    } else if (character < kFirstPrintable && key == kKeyLeft) {
      moveCaretLeft();
    } else if (character < kFirstPrintable && key == kKeyRight) {
      moveCaretRight();
    }
  }
}

bool UIActorTextField::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorTextField::setAttribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  if (name == UINames::kText) {
    setText(attribute->m_value);
    return true;
  }
  if (name == UINames::kTextVisible) {
    setVisible(attribute->asBool());
    return true;
  }
  if (name == "lineWidth") {
    setLineWidth(attribute->asFloat());
    return true;
  }
  if (name == "length") {
    setMaxLength(attribute->asInt());
    return true;
  }
  if (name == UINames::kTextFont) {
    // The id is kept whatever the lookup returns, so the writer can write it back.
    m_fontId = attribute->m_value;
    setFont(GxFontResource::findFont(attribute->m_value, nullptr));
    return true;
  }
  if (name == UINames::kTextColor) {
    TavArray<float> v;
    attribute->asRealArray(v);
    // Any other number of values leaves the colour alone, but the attribute still counts as taken
    // and does not go on to the base class.
    if (v.size() == 3 || v.size() == 4) {
      const uint8_t alpha = v.size() == 4 ? colourChannel(v[3]) : 255;
      setFieldColor(TavColour(colourChannel(v[0]), colourChannel(v[1]), colourChannel(v[2]), alpha));
    }
    return true;
  }
  if (name == UINames::kTextLineLength) {
    // Goes to the text actors only; the width that reacts to the stylus comes from "lineWidth".
    const float length = attribute->asFloat();
    m_pTextBefore->setLineLength(length);
    m_pTextSelected->setLineLength(length);
    m_pTextAfter->setLineLength(length);
    return true;
  }
  if (!UIActor::setAttribute(attribute)) return false;
  if (m_pFont) {
    updateFieldRect();
    layoutPieces();
  }
  return true;
}

void UIActorTextField::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  serializer.writeAttribute("class", "UIActorTextField");
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActorTextField::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIActor::writeAttributes(serializer);
  // An empty stored text ends the writing here, so line width, length, colour and font are not
  // written either.
  if (m_textAttr.isEmptyString()) return;
  // Large enough for each value: four colour channels take at most 15 characters, and the largest
  // float in "%f" form takes 47 with its sign.
  char text[96];
  serializer.writeAttribute("text", TavWStringToChar(m_textAttr).c_str());
  const TavColour& colour = getColor();
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", colour.r, colour.g, colour.b, colour.a);
  serializer.writeAttribute("textColor", text);
  if (!m_fontId.isEmptyString()) serializer.writeAttribute("textFont", TavWStringToChar(m_fontId).c_str());
  std::snprintf(text, sizeof text, "%f", static_cast<double>(m_fLineWidth));
  serializer.writeAttribute("lineWidth", text);
  std::snprintf(text, sizeof text, "%d", m_iMaxLength);
  serializer.writeAttribute("length", text);
  if (m_iTextFlags >= 0) {
    std::snprintf(text, sizeof text, "%d", m_iTextFlags);
    serializer.writeAttribute("textFlags", text);
  }
}
