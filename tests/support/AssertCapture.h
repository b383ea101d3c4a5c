#pragma once
#include <string>
#include <vector>

#include "engine/core/object/Assert.h"
#include "tests/support/LogCapture.h"

// Record-and-continue: while this lives, a failed assertion is recorded and assertHandler
// returns false, so the code under test goes on. Use it only where the behaviour after the
// assertion is defined. Output is captured (and muted) too.
class AssertCapture {
public:
  struct Failure {
    std::string message;  // empty for the bare form
    std::string file;
    int line;
  };

  AssertCapture();
  ~AssertCapture();
  AssertCapture(const AssertCapture&) = delete;
  AssertCapture& operator=(const AssertCapture&) = delete;

  const std::vector<Failure>& failures() const { return m_failures; }
  size_t count() const { return m_failures.size(); }
  bool any() const { return !m_failures.empty(); }
  // True when some recorded failure's message equals text exactly.
  bool saw(const std::string& text) const;
  std::string last() const { return m_failures.empty() ? std::string() : m_failures.back().message; }
  void clear() { m_failures.clear(); m_log.clear(); }
  const LogCapture& log() const { return m_log; }

private:
  static void observe(const char* message, const char* file, int32_t line, void* user);
  LogCapture m_log;
  std::vector<Failure> m_failures;
  AssertMode m_previous;
  AssertObserver m_previousObserver;
  void* m_previousUser;
};
