// The movie actor: playback from acquireResources (a layer added or resumed) over the sample
// movie, to its end; reset leaving no decoder thread behind; a resumed layer restarting an ended
// movie and leaving a running one alone; names from data that leave the data folder refused;
// the colour handed on and the writer.
#include "engine/ui/UIActorMovie.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/files/DataRoots.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/ui/UIAttribute.h"
#include "tests/support/PollUntil.h"
#include "engine/ui/UILayer.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

constexpr const char* kMovie = "Common/Samples/Movies/loop.m4v";  // two seconds

// The threads of this process.
int threadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count;
}

class UIActorMovieTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Once per process: the modules register their resource classes with the factory.
    if (!FactoryManager::getInstance()->isRegistered(hashString("DataResource"))) {
      initResourceModule();
      initPlatformModule();
    }
    m_oldRoot = getDataRoot();
    setDataRoot(TavWString(TAV_SOURCE_DIR "/data/"));
  }
  void TearDown() override { setDataRoot(m_oldRoot); }

  // A movie actor in the layer, naming the file.
  UIActorMovie* movie(const char* file) {
    UIActorMovie* actor = new UIActorMovie();
    UIAttribute attribute{TavWString("resource"), TavWString(file)};
    actor->setAttribute(&attribute);
    layer.addActor(actor, TavWString("movie"));
    return actor;
  }

  UILayer layer;

private:
  TavWString m_oldRoot;
};

TEST_F(UIActorMovieTest, PlaysToItsEndAndResetLeavesNoThread) {
  const int before = threadCount();
  UIActorMovie* actor = movie(kMovie);
  GxActor2DMovie* gx = actor->getMovieActor();
  EXPECT_EQ(actor->getGxActor2D(), gx);
  EXPECT_FALSE(gx->isPlaying());  // nothing before the layer is shown
  layer.onAdded(nullptr);
  EXPECT_TRUE(gx->isPlaying());
  EXPECT_GT(threadCount(), before);
  ASSERT_TRUE(testsupport::pollUntil([&] { return !gx->isPlaying(); }, 120.0));
  actor->reset();
  EXPECT_EQ(gx->getPlayer(), nullptr);
  // The decoding thread has finished its body; the system drops it from the list a moment later.
  EXPECT_TRUE(testsupport::pollUntil([&] { return threadCount() == before; }, 120.0)) << threadCount() << " threads, " << before << " before";

  // Reset in the middle of the movie, and removing the layer, which does not stop it.
  layer.onAdded(nullptr);
  layer.onRemove(nullptr);
  EXPECT_TRUE(gx->isPlaying());
  actor->reset();
  EXPECT_FALSE(gx->isPlaying());
  EXPECT_TRUE(testsupport::pollUntil([&] { return threadCount() == before; }, 120.0)) << threadCount() << " threads, " << before << " before";
  EXPECT_EQ(utf8(gx->getMovieFile()), kMovie);  // the file stays named
}

TEST_F(UIActorMovieTest, AResumedLayerRestartsAnEndedMovieAndLeavesARunningOne) {
  UIActorMovie* actor = movie(kMovie);
  GxActor2DMovie* gx = actor->getMovieActor();
  layer.onAdded(nullptr);
  const GxMoviePlayer* first = gx->getPlayer();
  ASSERT_NE(first, nullptr);
  layer.onSuspend(nullptr);
  layer.onResumed(nullptr);
  EXPECT_EQ(gx->getPlayer(), first);  // goes on
  ASSERT_TRUE(testsupport::pollUntil([&] { return !gx->isPlaying(); }, 120.0));
  layer.onResumed(nullptr);
  EXPECT_TRUE(gx->isPlaying());  // from the start again
  // Game code stops it.
  gx->stop();
  EXPECT_FALSE(gx->isPlaying());
}

TEST_F(UIActorMovieTest, NamesLeavingTheDataFolderPlayNothing) {
  const std::string absolute = TAV_SOURCE_DIR "/data/" + std::string(kMovie);
  for (const std::string& name : {absolute, std::string("Common/../Common/Samples/Movies/loop.m4v"),
                                  std::string("../data/") + kMovie}) {
    SCOPED_TRACE(name);
    UILayer own;
    UIActorMovie* actor = new UIActorMovie();
    UIAttribute attribute{TavWString("resource"), TavWString(name.c_str())};
    actor->setAttribute(&attribute);
    own.addActor(actor, TavWString("movie"));
    LogCapture log;
    own.onAdded(nullptr);
    EXPECT_EQ(actor->getMovieActor()->getPlayer(), nullptr);
    EXPECT_TRUE(log.contains("absolute or \"..\" names must stay below the data folder")) << log.debugger();
  }
  // Without a name nothing plays, and nothing is logged.
  UIActorMovie* unnamed = movie("");
  LogCapture log;
  layer.onAdded(nullptr);
  EXPECT_EQ(unnamed->getMovieActor()->getPlayer(), nullptr);
  EXPECT_FALSE(log.contains("ERROR"));
}

TEST_F(UIActorMovieTest, ColourVisibilityLayerAndWriter) {
  UIActorMovie* actor = movie(kMovie);
  actor->setId(TavWString("intro"));
  GxActor2DMovie* gx = actor->getMovieActor();
  const GxLayer2D::ActorList& actors = layer.getLayer2D()->getActors();
  EXPECT_NE(actors.find(gx), actors.end());
  actor->setColor(TavColour(1, 2, 3, 4));
  actor->update(0.0f);
  EXPECT_EQ(gx->getColor(), TavColour(1, 2, 3, 4));
  actor->setVisible(false);
  EXPECT_FALSE(gx->isVisible());
  {
    XmlTreeWriter writer;
    actor->writeXml(writer);
    const std::string text = writer.text();
    EXPECT_NE(text.find("<UIActor class=\"UIActorMovie\" id=\"intro\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("resource=\"") + kMovie + "\""), std::string::npos) << text;
  }
  ASSERT_TRUE(layer.removeActor(actor));
  EXPECT_EQ(actors.find(gx), actors.end());
  UIActorMovie unnamed;
  XmlTreeWriter writer;
  unnamed.writeXml(writer);
  EXPECT_EQ(writer.text().find("resource="), std::string::npos);
  delete actor;
}

}  // namespace
