/*
 * Swaps in a recording observer for as long as the object lives; the user pointer leads each
 * failure back to its own instance.
 */
#include "tests/support/AssertCapture.h"

// getAssertObserver fills m_previousUser before that member's turn comes, so giving it an
// initialiser would wipe the saved pointer.
AssertCapture::AssertCapture()
    : m_log(true), m_previous(getAssertMode()), m_previousObserver(getAssertObserver(&m_previousUser)) {
  setAssertMode(AssertMode::Continue, &AssertCapture::observe, this);
}

// Puts back the mode and observer in place before, so captures nest.
AssertCapture::~AssertCapture() { setAssertMode(m_previous, m_previousObserver, m_previousUser); }

void AssertCapture::observe(const char* message, const char* file, int32_t line, void* user) {
  auto* self = static_cast<AssertCapture*>(user);
  self->m_failures.push_back(Failure{message ? message : "", file ? file : "", line});
}

bool AssertCapture::saw(const std::string& text) const {
  for (const auto& f : m_failures)
    if (f.message == text) return true;
  return false;
}
