#pragma once
#include "engine/core/containers/List.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"

class UIScreenBase;
class XmlResource;
class TiXmlElement;

// One screen of a screen flow: its state id (also the name screens are requested by), its state
// XML name and its resource packages, in file order.
struct UIScreenData {
  TavWString stateID;
  TavWString xmlName;
  TavList<TavWString> packages;
};

// Makes the screen states of a screen flow. create gives a new screen or null; the screen
// manager deletes what create gives through destroy (or hands it to the StateManager).
class UIScreenFactory {
public:
  virtual ~UIScreenFactory() {}
  virtual UIScreenBase* create(const TavWString& stateID, const TavWString& xmlName,
                               const TavList<TavWString>& packages) = 0;
  virtual void destroy(UIScreenBase* screen);
};

// The factory in place until a program installs its own: it makes no screen.
class UIScreenFactoryNone : public UIScreenFactory {
public:
  UIScreenBase* create(const TavWString&, const TavWString&, const TavList<TavWString>&) override { return nullptr; }
};

// Moves the program between the screens of a screen-flow description (the "State" element with
// id "FrontEnd": a "ScreenList" with "firstScreen" and its "Screen" children with "stateID",
// "xml" and "Package" children). goToScreen requests a screen (one request at a time; further
// requests are ignored until it is acted on); update, once a frame, pops the current screen
// first when it asks to be popped on leave, then creates the requested screen through the
// factory and pushes it on the StateManager. A request made while the StateManager completes
// a push or pop is dropped.
//
// Lives on heap 2 (UI). init adds it to the EventManager, whose list then holds it; before init
// it is not updated. destroyInstance ends it in either case.
class UIScreenManager : public Manager, public TavSingleton<UIScreenManager, kHeapUI> {
public:
  TAV_CLASS_NAME(UIScreenManager)
  static const char* const kNoScreen;  // "NOSCREEN"

  UIScreenManager();
  ~UIScreenManager() override;

  static void destroyInstance();

  // Reads the flow description and requests its first screen; data errors are logged and
  // reading goes on as far as there is data.
  void init(const XmlResource* screenFlow);
  void addScreens(const TiXmlElement* screenList);
  void addScreen(const TiXmlElement* screen);
  void goToScreen(TavWString name);
  void update(uint32_t dt) override;
  void pushScreen(const TavWString& name);
  UIScreenBase* createScreen(const TavWString& name);

  // Takes the factory over (null puts back the one that makes nothing).
  void setScreenFactory(UIScreenFactory* factory);
  UIScreenFactory* getScreenFactory() const { return m_pFactory; }

  bool hasRequest() const { return m_bPending; }
  bool isPopping() const { return m_bPopping; }
  const TavWString& getRequestedScreen() const { return m_requested; }
  const TavWString& getCurrentScreen() const { return m_current; }
  const TavList<UIScreenData*>& getScreens() const { return m_screens; }
  // Forgets a pending request (the requested screen goes back to the current one).
  void clearRequest();

private:
  TavList<UIScreenData*> m_screens;
  TavWString m_requested;
  TavWString m_current;
  bool m_bPending;
  UIScreenFactory* m_pFactory;
  bool m_bPopping;
};
