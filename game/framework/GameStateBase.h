#pragma once
// Between the engine's State and every game screen: completes a screen's push once its
// resources are loaded (post-loading what was loaded, then the screen's initState), and keeps the
// ids of the screen's three standard layers (game, main, loading), which the screen's
// constructor sets and GameState::addLayers looks up. An empty id names no layer.
#include "engine/core/text/TavWString.h"
#include "engine/kernel/State.h"

class GameStateBase : public State {
public:
  GameStateBase() {}
  ~GameStateBase() override {}

  void enter() override {}
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {}
  // Each screen requests its own resource packages.
  void load() override {}
  // Once loading is complete: every new resource is post-loaded and initState runs (logged
  // "calling initState"); true while loading goes on. Loads are synchronous, so the first poll
  // completes the push.
  bool isLoading() override;

  // Builds the screen from its state XML.
  virtual void initFromXML(const TavWString& path) { (void)path; }
  // Once, when the push completes, before enter.
  virtual void initState() {}

  virtual void setGameLayerName(const TavWString& name) { m_gameLayerName = name; }
  virtual void setMainLayerName(const TavWString& name) { m_mainLayerName = name; }
  virtual void setLoadingLayerName(const TavWString& name) { m_loadingLayerName = name; }
  const TavWString& getGameLayerName() const { return m_gameLayerName; }
  const TavWString& getMainLayerName() const { return m_mainLayerName; }
  const TavWString& getLoadingLayerName() const { return m_loadingLayerName; }

protected:
  TavWString m_gameLayerName;
  TavWString m_mainLayerName;
  TavWString m_loadingLayerName;
};
