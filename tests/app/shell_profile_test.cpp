// The shell's root state takes its options from the profile store: a sealed profile file in the
// user folder decides the volumes and the display mode of the first frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainLoop.h"
#include "app/SDLApp.h"
#include "app/ShellAudio.h"
#include "app/ShellModules.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/ResourceManager.h"
#include "engine/kernel/StateManager.h"
#include "game/framework/ProfileFile.h"
#include "game/framework/ProfileManager.h"
#include "tests/app/ShellTestHelpers.h"
#include "tests/support/TempDir.h"

namespace {

std::string sealedText(const std::string& text) {
  char seal[TavMD5::kHexSize];
  computeProfileSeal(text.data(), text.size(), seal);
  return text + seal;
}

// The volumes the root state gave the audio manager.
std::string volumes() {
  AudioManager* audio = AudioManager::peekInstance();
  if (!audio) return "no audio manager";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %.2f", audio->getMusicVolume(), audio->getSfxVolume());
  return text;
}

// Runs the first frames of a shell, with the engine's audio, over a user folder holding the
// given profile file bytes.
struct ProfiledShell {
  explicit ProfiledShell(const std::string& bytes) {
    takeDownOtherSuitesModules();
    dir.write("WendrickVN.per", bytes);
    setShellAudio(nullptr);  // the engine's audio
    app = SDLApp::getInstance(true);
    initGLState(1024, 768);
    ResourceManager::getInstance()->setUserPath(TavWString((dir.path() + "/").c_str()));
    ProfileManager::destroyInstance();  // read again, from this folder
    // Frame 1 creates the root state, frame 2 completes its push, frame 3 applies the mode.
    for (int i = 0; i < 3; ++i) app->runFrame();
  }
  ~ProfiledShell() {
    SDLApp::shutdown();
    setShellAudio(nullptr);
    ProfileManager::destroyInstance();
  }
  TempDir dir;
  SDLApp* app = nullptr;
};

}  // namespace

TEST(ShellProfile, SealedProfileWithFullScreenOffOpensTheWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ProfiledShell shell(sealedText("{\"fullscreen\":0,\"musicvol\":0.25,\"sfxvol\":0.75}"));
  ASSERT_NE(StateManager::getInstance()->getCurrentState(), nullptr);
  EXPECT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(volumes(), "0.25 0.75");
  EXPECT_FALSE(shell.app->m_bRequestedFullScreen);
  EXPECT_FALSE(shell.app->isFullScreen());
  EXPECT_EQ(shell.app->getScreenWidth(), 1024);
  EXPECT_EQ(shell.app->getScreenHeight(), 768);
}

TEST(ShellProfile, TamperedProfileIsIgnoredAndTheGameGoesFullScreen) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  std::string bytes = sealedText("{\"fullscreen\":0,\"musicvol\":0.25,\"sfxvol\":0.75}");
  bytes[bytes.find("0.25") + 3] = '6';
  ProfiledShell shell(bytes);
  ASSERT_NE(StateManager::getInstance()->getCurrentState(), nullptr);
  EXPECT_FALSE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(volumes(), "0.50 0.50");
  EXPECT_TRUE(shell.app->m_bRequestedFullScreen);
  EXPECT_TRUE(shell.app->isFullScreen());
}
