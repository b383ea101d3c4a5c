#include "app/StandinRootState.h"

#include "app/ShellAudio.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/kernel/ShellServices.h"

namespace {
RootStateFactory g_factory = nullptr;
CommonModuleStartup g_commonStartup = nullptr;
bool g_commonStarted = false;

// The profile's defaults for the options the root state applies.
constexpr float kMusicVolume = 0.5f;
constexpr float kEffectsVolume = 0.5f;
constexpr float kGamma = 0.5f;
constexpr float kFullScreen = 1.0f;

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
  shellAudio().setVolumes(kMusicVolume, kEffectsVolume);
  startMenuMusic();
  setDisplayGamma(2.0f * kGamma - 1.0f);
  requestFullScreen(kFullScreen > 0.5f);
  return state;
}
