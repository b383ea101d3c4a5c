#include "tests/support/AssertCapture.h"

AssertCapture::AssertCapture() : m_log(true), m_previous(getAssertMode()) {
  setAssertMode(AssertMode::Continue, &AssertCapture::observe, this);
}

AssertCapture::~AssertCapture() { setAssertMode(m_previous); }

void AssertCapture::observe(const char* message, const char* file, int32_t line, void* user) {
  auto* self = static_cast<AssertCapture*>(user);
  self->m_failures.push_back(Failure{message ? message : "", file ? file : "", line});
}

bool AssertCapture::saw(const std::string& text) const {
  for (const auto& f : m_failures)
    if (f.message == text) return true;
  return false;
}
