#pragma once
// STAND-INS for the game screens whose own classes have not been built yet. Each is registered
// under its screen's class name and behaves as a plain game screen of that class: its push loads
// the folder of its state XML and the "Sound" package, its initState builds the UI from the state
// XML its screen reads and adds the standard layers (with its screen's layer ids), and the base
// gives it the frame, the click feedback and the profile saves. Nothing of the screen's own play
// is there. When a screen's class lands it takes the stand-in's place in registerGameStates.
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"

// Where a stand-in finds its state XML.
enum class StandinXmlSource {
  kFixed,         // the path of its record
  kPushedPath,    // the path its pusher gave (setXmlPath): popups and result screens
  kNextScene,     // the game-wide value "nextScene" (the location book)
  kSceneEnv,      // "SceneEditor/Environments/" + "env" + "/" + "merge" (the hidden-object scene)
  kLanguagePath,  // "WordSearchMG/" + the profile's language ("US" when empty) + "/WordSearchGame.xml"
};

struct StandinScreenInfo {
  const char* className;     // the screen it stands in for
  StandinXmlSource source;
  const char* xmlPath;       // for kFixed
  const char* gameLayer;     // standard layer ids; "" for none
  const char* mainLayer;
  const char* loadingLayer;
};

class StandinScreen : public GameState {
public:
  explicit StandinScreen(const StandinScreenInfo& info);

  const char* getClassName() const override { return m_info.className; }
  void load() override;
  void initState() override;

  // The state XML this screen reads now; empty when the data names none it may use.
  TavWString getStatePath() const;

private:
  const StandinScreenInfo& m_info;
};

// The records of the sixteen stand-ins, in registration order.
const StandinScreenInfo* getStandinScreenInfo(const char* className);
