#pragma once

// ALSA's library writes every fault it meets to stderr by default: on a machine without a sound
// card, each look for SDL's "default" device prints eight lines ("cannot find card '0'", ...)
// that read like faults of the game, which then goes on without sound. routeAlsaMessages hands
// ALSA an error handler that writes those messages to the debugger output instead (seen with
// TAV_DEBUG_OUTPUT), each as one line "WARNING: Audio: ALSA: ...". The audio layer calls it
// before it starts SDL's audio and says itself, in one line, when there is no sound.
//
// The handler is installed once and stays: ALSA keeps one handler for the whole process, and
// SDL's audio thread may call it at any time once a device is open. ALSA is found through the
// dynamic loader (SDL links it, or loads it itself for its alsa driver), so nothing here needs
// ALSA's headers, and a system without ALSA is simply left alone. Whether a handler is in place.
bool routeAlsaMessages();
