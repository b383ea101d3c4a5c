#pragma once
#include <cstdint>

#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"

class EventManager;
class MessageManager;

// The graphics layer sits above the kernel: it installs, at its start-up, the accessor that
// returns its GraphicsManager (creating it when needed). The kernel uses it to keep rendering
// after every other manager and to delete the GraphicsManager last at shut-down.
using GraphicsManagerAccessor = Manager* (*)();
void setGraphicsManagerAccessor(GraphicsManagerAccessor accessor);
GraphicsManagerAccessor getGraphicsManagerAccessor();

// The platform module's shut-down (the file and resource layer's), run by the kernel's
// shut-down after the managers are gone. Installed by that layer at its start-up.
using PlatformShutdownHook = void (*)();
void setPlatformShutdownHook(PlatformShutdownHook hook);

// Runs each frame's update of every engine service.
class Kernel : public Manager, public TavSingleton<Kernel, kHeapCurrent> {
public:
  TAV_CLASS_NAME(Kernel)

  Kernel();
  ~Kernel() override;

  // One frame: the GraphicsManager moves to the end of the list, the MessageManager is updated,
  // then every manager of the EventManager's list in order.
  void update(uint32_t dt) override;
  uint32_t getLastFrameTime() const { return m_uLastFrameTime; }

private:
  EventManager* m_pEventManager;
  MessageManager* m_pMessageManager;
  uint32_t m_uLastFrameTime;
};

// The kernel module's start-up (nothing: the kernel comes into being through its accessor) and
// shut-down: deletes the states, every manager with the console and graphics managers last,
// runs the platform module's shut-down, then deletes the kernel and the message manager.
void initKernelModule();
void shutdownKernelModule();
