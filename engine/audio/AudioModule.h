#pragma once

// The audio module's start-up and shut-down, called by the application shell.
//
// initAudioModule (from the shell's construction, after the graphics and UI registrations):
// registers AudioResource with the class factory and maps "brsar" to it, installs the data
// resources' sound-stop hook (a sound's streams stop before its bytes are freed), and lets the
// audio manager work (again). The manager itself is created afterwards by the shell.
void initAudioModule();
// Maps the "brsar" extension to AudioResource (creating the ResourceManager if needed).
void registerAudioResourceType();
// shutdownAudioModule (first thing in the shell's destruction): unregisters AudioResource and
// shuts the audio manager down, freeing both mixers and closing their devices. Audio calls made
// after it (a state destroyed later) do nothing.
void shutdownAudioModule();
// Between initAudioModule and shutdownAudioModule.
bool isAudioModuleRunning();
