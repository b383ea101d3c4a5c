#pragma once
// What a screen knows of a running buffered effect (an off-screen effect that animates a group
// of UI actors as one picture): each frame the screen calls update; the first time it answers
// false the screen calls release, then the completion callback (once, when set), then deletes
// the effect. The off-screen drawing belongs to the effects themselves.
#include <cstdint>

class BufferedEffect {
public:
  using FinishedCallback = void (*)(void* userData);

  BufferedEffect() {}
  virtual ~BufferedEffect() {}
  BufferedEffect(const BufferedEffect&) = delete;
  BufferedEffect& operator=(const BufferedEffect&) = delete;

  // Advances the effect by dt seconds; true while it still runs. The base has nothing to run.
  virtual bool update(float dt) {
    (void)dt;
    return false;
  }
  // Switches the effect into give-back mode (the captured actors go back to their layers).
  virtual void release() { m_bGiveBack = 1; }

  void setFinishedCallback(FinishedCallback callback, void* userData) {
    m_pfnOnFinished = callback;
    m_pUserData = userData;
  }
  // Calls the completion callback once, if one is set, and clears it.
  void finish() {
    FinishedCallback callback = m_pfnOnFinished;
    m_pfnOnFinished = nullptr;
    if (callback) callback(m_pUserData);
  }
  bool isGivingBack() const { return m_bGiveBack != 0; }

protected:
  void* m_pUserData = nullptr;                 // argument of the completion callback
  FinishedCallback m_pfnOnFinished = nullptr;  // null: none
  int16_t m_bGiveBack = 0;                     // 1 after release
};
