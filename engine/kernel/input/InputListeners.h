#pragma once

#include "engine/kernel/input/InputEvents.h"

// Receives key events from the KeyboardManager for its whole life: the constructor registers it
// (creating the manager on first use) and the destructor unregisters it. The handlers do nothing
// unless overridden.
class KeyListener {
public:
  KeyListener();
  virtual ~KeyListener();
  virtual void onKeyDown(KeyEvent event);
  virtual void onKeyUp(KeyEvent event);
  virtual void onKeyRepeat(KeyEvent event);
  void registerListener();
  void unregisterListener();

  KeyListener(const KeyListener&) = delete;
  KeyListener& operator=(const KeyListener&) = delete;
};

// The same with the StylusManager.
class StylusListener {
public:
  StylusListener();
  virtual ~StylusListener();
  virtual void onStylusMove(StylusEvent event);
  virtual void onStylusDown(StylusEvent event);
  virtual void onStylusUp(StylusEvent event);
  void registerListener();
  void unregisterListener();

  StylusListener(const StylusListener&) = delete;
  StylusListener& operator=(const StylusListener&) = delete;
};

// Both kinds in one stream: every key and stylus event is turned into a PCInputEvent and handed
// to onInputEvent.
class PCInputListener : public KeyListener, public StylusListener {
public:
  PCInputListener() {}
  ~PCInputListener() override {}

  void onKeyDown(KeyEvent event) override;
  void onKeyUp(KeyEvent event) override;
  void onKeyRepeat(KeyEvent event) override;
  virtual void onInputEvent(PCInputEvent event);
  void onStylusMove(StylusEvent event) override;
  void onStylusDown(StylusEvent event) override;
  void onStylusUp(StylusEvent event) override;

  void registerListeners();
  void unregisterListeners();
};
