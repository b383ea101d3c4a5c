#pragma once
#include <cstdint>

class GxActorUI;

// What a pane controller tells its owners about its panes. A controller calls every listener in
// its list in the order they were added; it does not own them, so a listener outlives the
// controllers that call it or is removed first. The player is the index (0..3) of the pointer
// concerned; the pane is the pane under that pointer. onPaneLeave also comes when that player's
// pointer is hidden. Every callback does nothing unless overridden.
class UIBaseListener {
public:
  virtual ~UIBaseListener() {}
  virtual void onPaneEnter(uint8_t player, GxActorUI* pane) { (void)player, (void)pane; }
  virtual void onPaneLeave(uint8_t player, GxActorUI* pane) { (void)player, (void)pane; }
  virtual void onPanePress(uint8_t player, GxActorUI* pane) { (void)player, (void)pane; }
  virtual void onPaneCommand(uint8_t player, GxActorUI* pane) { (void)player, (void)pane; }
};
