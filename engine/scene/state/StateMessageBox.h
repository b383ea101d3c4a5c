#pragma once
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/scene/state/StateBase.h"

class GxActorUI;

// A pop-up box pushed over another state: a message of two or three texts with up to two
// buttons ("PopUp" or "PopUp3"), a controller-lost notice ("ComLost"), or an accessory-lost,
// please-wait or save-wait notice ("AccessoryLost"), from the controllers of
// "Framework/PopupMenu/StateMessageBox.xml" (State element of id "StateMessageBox"). The box loads
// nothing itself: that file belongs to the resources of the state that pushes it.
//
// The box answers through the result pointer its owner gives it: a pane whose commands hold
// "Option(Yes)" writes 1, "Option(No)" and "Option(Back)" write 0; the box then pops itself.
// Only the first "Option" entry of a pane counts. "Yes" and "No" delete the box, "Back" only when
// setDeleteOnBack(true); a box its owner keeps (setKeptByOwner) is never deleted by its own pop.
// A button key "NOBUTTON" takes that button's panes off the box.
//
// With setFreezeRendering(true) before the push, nothing is drawn from the box's initialisation
// (or a show) until its fourth update.
class StateMessageBox : public StateBase {
public:
  TAV_CLASS_NAME(StateMessageBox)
  static const char* const kXmlFile;   // "Framework/PopupMenu/StateMessageBox.xml"
  static const char* const kNoButton;  // "NOBUTTON"
  static constexpr int32_t kYes = 1;
  static constexpr int32_t kNo = 0;
  static constexpr int32_t kBack = 0;
  // Updates after which a frozen box draws again.
  static constexpr int32_t kFrozenUpdates = 2;

  // The keys are UTF-8 string keys, each may be null (an empty text; "NOBUTTON" for a button);
  // result is where the answer goes, owned by the caller and never null.
  StateMessageBox(const char* text1Key, const char* text2Key, const char* button1Key, const char* button2Key,
                  int32_t* result, const char* text3Key = nullptr);
  ~StateMessageBox() override;

  void suspend(bool suspendUI) override;
  void update(float dt) override;
  void load() override;
  void initState() override;

  void setTextKey(const char* key) { m_sText1 = TavWString(key ? key : ""); }
  void setSaveName(const TavWString& name) { m_sSaveName = name; }
  void setFreezeRendering(bool freeze);
  // Returns the previous value.
  bool setDeleteOnBack(bool deleteOnBack);
  // The owner keeps and deletes the box: its own pops never delete it.
  void setKeptByOwner(bool kept) { m_bKeptByOwner = kept; }
  bool isKeptByOwner() const { return m_bKeptByOwner; }

  void showMessage();
  void showControllerLost();
  void showAccessoryLost();
  void showPleaseWait();
  void showSaveWait(const TavWString& saveName);

  void onPaneCommand(uint8_t player, GxActorUI* pane) override;

  bool isFreezingRendering() const { return m_bFreezeRendering; }
  int32_t getFrameCount() const { return m_iFrameCount; }
  const TavWString& getText1() const { return m_sText1; }
  const TavWString& getSaveName() const { return m_sSaveName; }

private:
  // Hides the four layouts with their animations.
  void hideLayouts();
  // The wait notice; Text2 gets its third line when withThirdLine.
  void showWait(bool withThirdLine);
  // Fills a button's text, or takes the button off the box for "NOBUTTON".
  void setButton(GxUIBaseController* layout, const TavWString& key, const char* buttonPane, const char* textPane);
  void answer(int32_t value, bool deleteBox);

  bool m_bFreezeRendering;
  TavWString m_sText1;
  TavWString m_sText2;
  TavWString m_sText3;
  TavWString m_sButton1;
  TavWString m_sButton2;
  int32_t* m_pResult;
  int32_t m_iFrameCount;
  TavWString m_sSaveName;
  bool m_bDeleteOnBack;
  bool m_bKeptByOwner;
  bool m_bMissingLayoutLogged;
};
