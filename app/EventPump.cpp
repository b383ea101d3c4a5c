#include <SDL/SDL.h>

#include <cstdlib>

#include "app/KeyMap.h"
#include "app/SDLApp.h"
#include "app/ShellAudio.h"
#include "app/ShellModules.h"
#include "engine/core/object/Assert.h"
#include "engine/kernel/ShellServices.h"
#include "engine/kernel/input/InputEvents.h"
#include "platform/Backdrop.h"
#include "platform/DisplayLoss.h"

KeyEvent makeKeyEvent(const SDL_Event& event) {
  const uint16_t state = event.type == SDL_KEYDOWN ? KeyEvent::Pressed
                         : event.type == SDL_KEYUP ? KeyEvent::Released
                                                   : KeyEvent::Invalid;
  return KeyEvent(mapSDLKey(static_cast<uint32_t>(event.key.keysym.sym)), state, event.key.keysym.unicode);
}

StylusEvent makeStylusEvent(const SDL_Event& event, int surfaceWidth, int surfaceHeight) {
  const float sx = surfaceWidth > 0 ? static_cast<float>(1024.0 / surfaceWidth) : 1.0f;
  const float sy = surfaceHeight > 0 ? static_cast<float>(768.0 / surfaceHeight) : 1.0f;
  StylusEvent out;
  if (event.type == SDL_MOUSEMOTION) {
    out.setState(StylusEvent::Move);
    out.setButton(kButtonNone);
    out.setPosition(static_cast<int16_t>(event.motion.x * sx), static_cast<int16_t>(event.motion.y * sy));
    out.setDelta(static_cast<int16_t>(sx * event.motion.xrel), static_cast<int16_t>(sy * event.motion.yrel));
    return out;
  }
  out.setState(event.type == SDL_MOUSEBUTTONUP ? StylusEvent::Up : StylusEvent::Down);
  out.setButton(mapSDLButton(event.button.button));
  out.setPosition(static_cast<int16_t>(event.button.x * sx), static_cast<int16_t>(event.button.y * sy));
  out.setDelta(0, 0);
  return out;
}

void getMouseState(int& x, int& y) { SDL_GetMouseState(&x, &y); }

bool isMouseButtonDown(int button) {
  Uint8 mask = SDL_GetMouseState(nullptr, nullptr);
  switch (button) {
    case kButtonLeft: return (mask & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    case kButtonRight: return (mask & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
    case kButtonMiddle: return (mask & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
    case kButtonWheelUp: return (mask & SDL_BUTTON(SDL_BUTTON_WHEELUP)) != 0;
    case kButtonWheelDown: return (mask & SDL_BUTTON(SDL_BUTTON_WHEELDOWN)) != 0;
    default: return false;
  }
}

void SDLApp::handleActivation(bool gain, uint8_t state) {
  // X11 grabs the pointer for the window on its own while a button is held, which is what the
  // mouse capture is for; the focus flag and the music follow the activation.
  m_bFocused = gain;
  shellAudio().pauseMusic(!gain);
  if (state == (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) {
    m_bInactive = !gain;
  } else if (gain && state == SDL_APPACTIVE) {
    // SDL on X11 reports the restore from minimised as a gain of the active state alone (and
    // the minimise as a loss of both): without this the game would never run again.
    m_bInactive = false;
  }
}

void pumpOneEvent(SDLApp& app, const SDL_Event& event) {
  switch (event.type) {
    case SDL_ACTIVEEVENT:
      app.handleActivation(event.active.gain != 0, event.active.state);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      queueKeyEvent(makeKeyEvent(event));
      break;
    case SDL_MOUSEMOTION:
      if (!app.m_bFocused) {
        app.m_bFocused = true;
        shellAudio().pauseMusic(false);
      }
      [[fallthrough]];  // then as a button event
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      app.reapplyCursor();
      queueStylusEvent(makeStylusEvent(event, app.getScreenWidth(), app.getScreenHeight()));
      break;
    case SDL_QUIT:
      // A close drained here, behind another event, would otherwise be lost: the main loop
      // ends after this pass as for a close it polled itself.
      app.m_bQuitRequested = true;
      setQuitPending(true);
      break;
    case SDL_SYSWMEVENT:
      // The window's own X events: its destruction by another client is what the shell needs.
      if (platformCheckWindowSystemEvent(event.syswm.msg)) {
        app.m_bQuitRequested = true;
        setQuitPending(true);
      }
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONUP:
    case SDL_VIDEORESIZE:
    case SDL_VIDEOEXPOSE:
    case SDL_USEREVENT:
      break;
    default:
      showMessageBox(kMessageBoxWarning, "Unplanned for SDL Event", "SDLApp encounted an unplanned for SDL Event: %i",
                     static_cast<int>(event.type));
      // Nothing is saved, but the display's gamma ramp must not stay changed.
      app.restoreGammaRamp();
      std::_Exit(-99);
  }
}

void SDLApp::pumpEvents() {
  platformPumpBackdropEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event)) pumpOneEvent(*this, event);
  checkOutsideEnds();
}
