#pragma once
#include <cstdint>

class KeyEvent;
class State;
class StylusEvent;

// The shell's calls into the engine's modules and managers, kept in one place.

// Module start-up and shut-down, in the shell's fixed orders.
void startShellModules();
void shutdownShellModules();

// The kernel's update of one frame (creating the kernel on the first frame).
void updateKernel(uint32_t milliseconds);
// Creates the root state and pushes it when the state manager has no current state: the game's
// RootState::create, or the factory a test set (null: the game's).
void createRootStateIfNoneCurrent();
using RootStateFactory = State* (*)();
void setRootStateFactory(RootStateFactory factory);

// The graphics manager: creation, its initialisation (GLEW), the desktop size, the error screen.
void createGraphicsManager();
void initGraphicsManager();
void setGraphicsDesktopSize(uint16_t width, uint16_t height);
void showGraphicsErrorScreen(const char* message, const char* file, int32_t line);
// After a window re-creation: every image texture and texture font into the new context, then
// the reload hook's textures (a program's own layers that no resource holds; null: none).
void reloadGraphicsResources();
using GraphicsReloadHook = void (*)();
void setGraphicsReloadHook(GraphicsReloadHook hook);

// Input managers (each created on first use).
void queueKeyEvent(const KeyEvent& event);
void queueStylusEvent(const StylusEvent& event);

// Data, user and cache folders, and the archive.
void setResourceDataPath(const char* path);
void setResourceUserPath(const char* path);
void setResourceCachePath(const char* path);
const char* getResourceDataPath();
void mountDataArchive(const char* path);
