#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Manager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/StateManager.h"

// A shared journal of what happened, in order.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> s_log;
  return s_log;
}

// A manager that writes its steps to the journal.
class RecordingManager : public Manager {
public:
  explicit RecordingManager(const std::string& name, bool logSteps = true) : m_name(name), m_logSteps(logSteps) {}
  ~RecordingManager() override { journal().push_back("~" + m_name); }
  void update(uint32_t dt) override {
    if (m_logSteps) journal().push_back(m_name + ".update");
    lastDt = dt;
    if (onUpdate) onUpdate(*this);
  }
  void postUpdate() override {
    if (m_logSteps) journal().push_back(m_name + ".post");
  }
  void (*onUpdate)(RecordingManager&) = nullptr;
  uint32_t lastDt = 0;
  const std::string& name() const { return m_name; }

private:
  std::string m_name;
  bool m_logSteps;
};

// Every kernel test starts with no kernel singletons and leaves none behind.
class KernelTest : public ::testing::Test {
protected:
  void SetUp() override { journal().clear(); }
  void TearDown() override {
    shutdownKernelModule();
    setGraphicsManagerAccessor(nullptr);
    setPlatformShutdownHook(nullptr);
    clearResourceLevelHooks();
    setGlobalPauseQuery(nullptr);
    journal().clear();
  }
};
