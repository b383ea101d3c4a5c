/*
 * Connects listener objects to the keyboard and stylus managers and merges both kinds of input
 * into one stream. The KeyListener and StylusListener constructors and destructors do the
 * registering and unregistering. PCInputListener overrides their handlers, packs each event into a
 * PCInputEvent and passes it to onInputEvent, which is the one method a subclass needs to
 * override.
 */
#include "engine/kernel/input/InputListeners.h"

#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"

KeyListener::KeyListener() { registerListener(); }

KeyListener::~KeyListener() { unregisterListener(); }

void KeyListener::onKeyDown(KeyEvent) {}
void KeyListener::onKeyUp(KeyEvent) {}
void KeyListener::onKeyRepeat(KeyEvent) {}

// KeyboardManager casts its stored pointers back to KeyListener, so the address given must be that
// of the KeyListener part. In a PCInputListener the two base parts lie at different addresses.
void KeyListener::registerListener() { KeyboardManager::getInstance()->addListener(static_cast<KeyListener*>(this)); }

// The manager may already be gone at shut-down; never create one just to leave it.
void KeyListener::unregisterListener() {
  if (KeyboardManager* manager = KeyboardManager::peekInstance()) manager->removeListener(static_cast<KeyListener*>(this));
}

StylusListener::StylusListener() { registerListener(); }

StylusListener::~StylusListener() { unregisterListener(); }

void StylusListener::onStylusMove(StylusEvent) {}
void StylusListener::onStylusDown(StylusEvent) {}
void StylusListener::onStylusUp(StylusEvent) {}

void StylusListener::registerListener() { StylusManager::getInstance()->addListener(static_cast<StylusListener*>(this)); }

void StylusListener::unregisterListener() {
  // As with keys, peekInstance avoids creating a manager during shut-down.
  if (StylusManager* manager = StylusManager::peekInstance()) manager->removeListener(static_cast<StylusListener*>(this));
}

namespace {
PCInputEvent makeEvent(int32_t type, uint32_t code) {
  PCInputEvent e;
  e.setType(type);
  e.setCode(code);
  return e;
}
PCInputEvent makeStylus(int32_t type, uint32_t code, const StylusEvent& s) {
  PCInputEvent e = makeEvent(type, code);
  // Coordinates become unsigned, so -1 arrives as 65535; the movement deltas are not passed on.
  e.setPosition(static_cast<uint16_t>(s.getX()), static_cast<uint16_t>(s.getY()));
  return e;
}
}  // namespace

void PCInputListener::onKeyDown(KeyEvent event) { onInputEvent(makeEvent(PCInputEvent::KeyDown, event.getCode())); }
void PCInputListener::onKeyUp(KeyEvent event) { onInputEvent(makeEvent(PCInputEvent::KeyUp, event.getCode())); }
void PCInputListener::onKeyRepeat(KeyEvent event) {
  // Key codes stay below 256, so key and character can be separated again: key 52 with character
  // 65 gives 16692. Down and up events carry the key alone.
  onInputEvent(makeEvent(PCInputEvent::KeyRepeat, event.getCode() + 256u * event.getCharacter()));
}
void PCInputListener::onInputEvent(PCInputEvent) {}
// A move reports no button, whatever the stylus event holds.
void PCInputListener::onStylusMove(StylusEvent event) { onInputEvent(makeStylus(PCInputEvent::StylusMove, kButtonNone, event)); }
void PCInputListener::onStylusDown(StylusEvent event) {
  onInputEvent(makeStylus(PCInputEvent::StylusDown, event.getButton(), event));
}
void PCInputListener::onStylusUp(StylusEvent event) {
  onInputEvent(makeStylus(PCInputEvent::StylusUp, event.getButton(), event));
}

// The base constructors have already registered both parts, so this serves to rejoin after
// unregisterListeners. The qualified calls are needed because both bases have a method of the same
// name.
void PCInputListener::registerListeners() {
  KeyListener::registerListener();
  StylusListener::registerListener();
}

void PCInputListener::unregisterListeners() {
  KeyListener::unregisterListener();
  StylusListener::unregisterListener();
}
