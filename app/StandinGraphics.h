#pragma once
#include <cstdint>

#include "engine/core/object/Manager.h"

// STAND-IN for the GraphicsManager until the graphics engine lands: the frame only presents the
// previous picture and clears the next one to black; the error screen is the assertion halt's
// opaque blue. Created through the kernel's graphics accessor, so the kernel keeps it last in
// every frame and deletes it last, as it will the real one.
class StandinGraphicsManager : public Manager {
public:
  TAV_CLASS_NAME(StandinGraphicsManager)

  // Created on the first call and added to the EventManager.
  static StandinGraphicsManager* getInstance();
  static StandinGraphicsManager* peekInstance();

  StandinGraphicsManager();
  ~StandinGraphicsManager() override;

  // Presents the previous frame and clears colour and depth for the next one; draws nothing
  // while an assertion is being shown.
  void update(uint32_t dt) override;

  // Clears colour to opaque blue and depth to 1 and presents it (both buffers end up blue).
  void showErrorScreen(const char* message, const char* file, int32_t line);

  // GLEW is initialised by the shell's driver check; this only records the desktop size.
  void initGraphics() { m_bInitialised = true; }
  bool isInitialised() const { return m_bInitialised; }
  void setDesktopWidth(uint16_t width) { m_uDesktopWidth = width; }
  void setDesktopHeight(uint16_t height) { m_uDesktopHeight = height; }
  uint16_t getDesktopWidth() const { return m_uDesktopWidth; }
  uint16_t getDesktopHeight() const { return m_uDesktopHeight; }
  uint32_t getFrameCount() const { return m_uFrames; }

private:
  bool m_bInitialised;
  uint16_t m_uDesktopWidth;
  uint16_t m_uDesktopHeight;
  uint32_t m_uFrames;
};

// The accessor the shell installs in the kernel (creates the stand-in when needed).
Manager* standinGraphicsAccessor();
