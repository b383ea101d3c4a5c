#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/panes/UIConnection.h"

class GxActorUI;
class GxAnim;
class GxLayerUI;
class State;
class UIBaseListener;

// Drives one named group of panes of a pane layout: shows and hides the group (the root pane
// "RootPane" and every pane of the layer), keeps one pointer pane per player (0..3), tells its
// listeners, in the order they were added, when a player's pointer leaves a pane, puts
// translated texts into text panes and forwards single-pane operations to panes found by name
// (a missing pane gives a neutral result and logs nothing).
//
// A controller starts shown. show and hide flip the state once (false when it does not change);
// a show or hide that starts the group's "Show" or "Hide" animation leaves showing or hiding set
// until update sees the animation finished. The frame count restarts at every show or hide and
// counts the updates while shown and not animating (the update right after a change does not
// count).
//
// Owns neither its panes (the layer does) nor its listeners.
class UIBaseController : public TavObject, public UIPaneSource {
public:
  TAV_CLASS_NAME(UIBaseController)
  static constexpr uint32_t kPlayers = 4;

  UIBaseController(State* owner, GxLayerUI* layer);
  ~UIBaseController() override {}
  UIBaseController(const UIBaseController&) = delete;
  UIBaseController& operator=(const UIBaseController&) = delete;

  virtual void update(float dt, int32_t unused = 0);
  // Without an override: logs that the text is not translated and gives the key back.
  virtual TavWString translateText(const TavWString& key);

  bool show(bool instant);
  bool hide(bool instant);
  bool setShown(bool unused = false);
  bool setHidden(bool unused = false);
  void showAllPanes();
  void hideAllPanes();
  void setHiddenFlag(bool hidden) { m_bHidden = hidden; }
  bool isHidden() const { return m_bHidden; }
  bool isShowing() const { return m_bShowing; }
  bool isHiding() const { return m_bHiding; }
  void markFirstFrame();
  int32_t getFrameCount() const { return m_iFrameCount; }

  // Pointers per player; a player index past 3 is ignored (false, (0, 0)).
  void showCursor(uint8_t player);
  void hideCursor(uint8_t player);
  void hideCursorPane(uint8_t player, bool paneOnly);
  bool isCursorVisible(uint8_t player) const { return player < kPlayers && m_bCursorVisible[player]; }
  TavVector2D getCursorPosition(uint8_t player) const;
  void releaseCursor(uint8_t player);
  GxActorUI* getCursorPane(uint8_t player) const { return player < kPlayers ? m_pCursor[player] : nullptr; }
  // Where the pane runtime's input handling records the pane under a player's pointer.
  void setFocusPane(uint8_t player, GxActorUI* pane) {
    if (player < kPlayers) m_pFocus[player] = pane;
  }
  GxActorUI* getFocusPane(uint8_t player) const { return player < kPlayers ? m_pFocus[player] : nullptr; }

  void addListener(UIBaseListener* listener);
  bool removeListener(UIBaseListener* listener);

  GxActorUI* findPane(const TavWString& name) const override;
  GxActorUI* getPane(const TavWString& name) const { return findPane(name); }
  GxLayerUI* getLayer() const { return m_pLayer; }
  State* getOwner() const { return m_pOwner; }
  const TavWString& getRootPaneName() const { return m_rootPaneName; }

  // Texts (text panes only).
  void setPaneText(const TavWString& pane, const TavWString& text, bool flag);
  void setTranslatedText(const TavWString& pane, const TavWString& key);
  void setTranslatedTextFlagged(const TavWString& pane, const TavWString& key);
  void setTranslatedTextWithContext(const TavWString& pane, const TavWString& key, const TavWString& numPlayers,
                                    const TavWString& sport, const TavWString& activity);
  void setTranslatedTextWithValue(const TavWString& pane, const TavWString& key, const TavWString& value);
  void setTranslatedTextWithValues(const TavWString& pane, const TavWString& key, const TavWString& value1,
                                   const TavWString& value2, const TavWString& value3, const TavWString& value4);
  void setPaneTextOption(const TavWString& pane, int32_t value);
  TavVector2D getPaneTextVector(const TavWString& pane) const;
  // Replaces the first placeholder in text by value; a text without it stays as it is.
  static void replaceFirst(TavWString& text, const TavWString& placeholder, const TavWString& value);

  // Forwarders to the root pane or a named pane.
  bool playRootAnimation(const TavWString& name);
  void stopRootAnimation();
  bool playPaneAnimation(const TavWString& pane, const TavWString& name);
  bool setRootAnimationMinFrame(const TavWString& name, float frame);
  bool setRootAnimationMaxFrame(const TavWString& name, float frame);
  GxAnim* getRootAnimation(const TavWString& name) const;
  GxAnim* getRootCurrentAnimation() const;
  float getRootCurrentFrame() const;
  float getPaneCurrentFrame(const TavWString& pane) const;
  float getRootAnimationFrameCount(const TavWString& name) const;
  float getPaneAnimationFrameCount(const TavWString& pane, const TavWString& name) const;
  void showPane(const TavWString& pane);
  void hidePane(const TavWString& pane);
  void setPaneVisible(const TavWString& pane, bool visible);
  TavVector2D getPanePosition(const TavWString& pane) const;
  void setPaneRotation(const TavWString& pane, float angle);
  float getPaneRotation(const TavWString& pane) const;  // 12.0 for a missing pane
  void setPaneRotationFromVector(const TavWString& pane, const TavVector2D& direction);
  void setPaneFloatAttribute(const TavWString& pane, float value);
  // Pane-runtime operations without effect here: true for a present pane, false otherwise.
  bool setRootPaneState(int32_t value, float amount, bool flag);
  bool setPaneState(const TavWString& pane, int32_t value, float amount);
  bool setPaneFlag(const TavWString& pane, bool flag);
  void setPaneValueA(const TavWString& pane, int32_t value);
  void setPaneValueB(const TavWString& pane, int32_t value);

protected:
  GxActorUI* findRoot() const { return findPane(m_rootPaneName); }
  void setCursorPane(uint8_t player, GxActorUI* pane) { m_pCursor[player] = pane; }

  State* m_pOwner;
  GxLayerUI* m_pLayer;
  GxActorUI* m_pCursor[kPlayers];
  GxActorUI* m_pSpare[kPlayers];
  GxActorUI* m_pFocus[kPlayers];
  bool m_bCursorVisible[kPlayers];
  bool m_bHidden;
  bool m_bShowing;
  bool m_bHiding;
  bool m_bJustChanged;
  int32_t m_iFrameCount;
  TavWString m_rootPaneName;
  TavList<UIBaseListener*> m_listeners;

  // The show and hide animation names: set by the controller XML (GxUIBaseController).
  TavWString m_showAnimation;
  TavWString m_hideAnimation;
};
