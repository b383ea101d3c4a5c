#include "engine/kernel/Kernel.h"

#include "engine/core/containers/SmartPointer.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/MessageManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/debug/ConsoleManager.h"

namespace {
GraphicsManagerAccessor s_graphicsAccessor = nullptr;
PlatformShutdownHook s_platformShutdown = nullptr;
}  // namespace

void setGraphicsManagerAccessor(GraphicsManagerAccessor accessor) { s_graphicsAccessor = accessor; }
GraphicsManagerAccessor getGraphicsManagerAccessor() { return s_graphicsAccessor; }
void setPlatformShutdownHook(PlatformShutdownHook hook) { s_platformShutdown = hook; }

Kernel::Kernel()
    : m_pEventManager(EventManager::getInstance()),
      m_pMessageManager(MessageManager::getInstance()),
      m_uLastFrameTime(0) {}

Kernel::~Kernel() {}

void Kernel::update(uint32_t dt) {
  // The manager pointers are looked up each frame: a test or the shut-down may have replaced
  // the singletons since this kernel was made.
  m_pEventManager = EventManager::getInstance();
  m_pMessageManager = MessageManager::getInstance();
  if (s_graphicsAccessor) {
    if (Manager* graphics = s_graphicsAccessor()) m_pEventManager->moveManagerToEnd(graphics);
  }
  m_uLastFrameTime = dt;
  m_pMessageManager->update(dt);
  m_pEventManager->update(dt);
}

void initKernelModule() {}

void shutdownKernelModule() {
  // The states go first: the list holds the StateManager's only reference, so it is deleted
  // now with every state. A shut-down started inside a frame (a screen's quit command) finds
  // the frame's walk still holding the manager: its states are deleted all the same, and the
  // empty manager goes when the walk lets go of it.
  if (StateManager* states = StateManager::peekInstance()) {
    SmartPointer held(states);
    // Each state keeps what must outlive the run while every other still exists.
    states->leaveApplication();
    StateManager::destroyInstance();
    states->deleteAllStates();
    held.release();
  }
  // Hold the graphics and console managers past the list's teardown.
  SmartPointer graphics(s_graphicsAccessor ? s_graphicsAccessor() : nullptr);
  SmartPointer console(ConsoleManager::getInstance());
  // Then every other manager, in list order.
  EventManager::destroyInstance();
  // Then the console, then graphics.
  console.release();
  graphics.release();
  // Then the platform module's shut-down.
  if (s_platformShutdown) s_platformShutdown();
  // Last the kernel itself and the message registry.
  Kernel::destroyInstance();
  MessageManager::destroyInstance();
}
