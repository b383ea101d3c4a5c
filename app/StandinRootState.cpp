#include "app/StandinRootState.h"

#include "app/ShellAudio.h"
#include "app/StandinSampleLayer.h"
#include "app/StandinUIScreen.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"

namespace {
RootStateFactory g_factory = nullptr;
CommonModuleStartup g_commonStartup = nullptr;
bool g_commonStarted = false;

// The main menu's music: the sample theme, looping, faded in.
constexpr const char* kMusicPackage = "Sound";
constexpr const char* kMusic = "Sound/Theme.ogg";
constexpr int32_t kMusicFadeIn = 2000;

void startMenuMusic() {
  if (!isAudioModuleRunning()) return;  // the shell's tests record audio calls instead
  ResourceManager::getInstance()->loadPackage(TavWString(kMusicPackage), false, false);
  AudioManager::getInstance()->playMusic(TavWString(kMusic), -1, kMusicFadeIn);
}
}  // namespace

void setRootStateFactory(RootStateFactory factory) { g_factory = factory; }
RootStateFactory getRootStateFactory() { return g_factory ? g_factory : &StandinRootState::create; }
void setCommonModuleStartup(CommonModuleStartup startup) { g_commonStartup = startup; }

State* StandinRootState::create() {
  if (!g_commonStarted) {
    g_commonStarted = true;
    if (g_commonStartup) g_commonStartup();
  }
  State* state = new StandinRootState();
  // The options come from the profile store, which reads the profile file on first use.
  ProfileManager* profile = ProfileManager::getInstance();
  shellAudio().setVolumes(profile->getMusicVolume(), profile->getSfxVolume());
  startMenuMusic();
  setDisplayGamma(2.0f * profile->getGamma() - 1.0f);
  requestFullScreen(profile->getFullscreen() > 0.5f);
  return state;
}

void StandinRootState::enter() {
  if (!m_pSampleLayer) {
    // As a screen does before its first frame: post-load what was loaded (sprites link images).
    ResourceManager::getInstance()->finishLoading();
    m_pSampleLayer = new StandinSampleLayer();
    GraphicsManager::getInstance()->addLayer(m_pSampleLayer);
    m_pUIScreen = new StandinUIScreen();
  }
}

void StandinRootState::update(float dt) {
  if (m_pUIScreen) m_pUIScreen->update(dt);
}

StandinRootState::~StandinRootState() {
  delete m_pUIScreen;
  delete m_pSampleLayer;  // leaves the graphics lists
  if (ProfileManager* profile = ProfileManager::peekInstance()) profile->save();
}
