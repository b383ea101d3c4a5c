#pragma once

#include "engine/core/object/TavObject.h"

// One screen or mode of the application. The StateManager keeps states in a stack and only
// updates the top one.
class State : public TavObject {
public:
  ~State() override {}

  // The push completed: this state is now current.
  virtual void enter() = 0;
  // false: a state pushed over this one became current; true: this state was popped and is
  // about to be deleted or set aside.
  virtual void suspend(bool popping) = 0;
  // The state above this one was popped.
  virtual void resume() = 0;
  // Once a frame while current and no transition is pending; seconds of frame time.
  virtual void update(float seconds) = 0;
  // Right after the push put this state on the stack.
  virtual void load() = 0;
  // Asked every frame while the push is pending; the push completes once this is false.
  virtual bool isLoading() = 0;
  // The application is ending (its window closed, a quit, a termination signal): keep what must
  // outlive the run. Every state on the stack hears it, the current one first, before any is
  // deleted.
  virtual void leaveApplication() {}
};
