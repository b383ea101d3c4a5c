#include "app/StandinRootState.h"

#include "app/ShellAudio.h"
#include "app/StandinSampleLayer.h"
#include "engine/graphics/core/GraphicsManager.h"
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
  setDisplayGamma(2.0f * kGamma - 1.0f);
  requestFullScreen(kFullScreen > 0.5f);
  return state;
}

void StandinRootState::enter() {
  if (!m_pSampleLayer) {
    m_pSampleLayer = new StandinSampleLayer();
    GraphicsManager::getInstance()->addLayer(m_pSampleLayer);
  }
}

StandinRootState::~StandinRootState() { delete m_pSampleLayer; }  // leaves the graphics lists
