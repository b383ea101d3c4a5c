#pragma once
#include <cstdint>
#include <string>

// Switches the end-to-end tests turn on through the environment; without them set, nothing here
// does anything.
//
// A switch that writes a file (each one below given a FILE) acts only inside the folder the test
// names, so that no environment a player runs the game with can make it harm a file anywhere
// else (engine/files/TestFolder.h, the rule the tools' test switch follows too):
//  TAV_TEST_FOLDER=FOLDER    the absolute path of an existing folder. Each FILE must name an entry
//                            directly in it (a relative FILE is taken in it); a switch whose FILE
//                            is elsewhere, or set while FOLDER is not, missing or no folder, is
//                            off, and says why in one line on stderr ("WARNING: test hook NAME is
//                            off: ..."). Files are opened without following a link.
//  TAV_TEST_GAMMA_LOG=FILE   the display's gamma ramp is a recording one: it reads as the
//                            identity, and every read and write is appended to FILE as a line
//                            ("get", "set saved" or "set other").
//  TAV_TEST_FORCE_ASSERT=N   a failed assertion is raised after frame N.
//  TAV_TEST_NO_MULTISAMPLE=1 the window asks for no multisample buffer. The game draws its quads
//                            with multisampling off, so its pictures are the same; Mesa's
//                            software renderer then stores and resolves one sample a pixel, not
//                            four (a frame costs some 40% less), for the end-to-end cases that
//                            do not look at the window's own set-up.
//  TAV_TEST_INPUT_LOG=FILE   every stylus and key event the pump queues is appended to FILE
//                            with " frame N": the pump runs after frame N, before frame N + 1;
//                            then every stylus press and release the listeners receive, and
//                            every UI command the current game screen hears ("ui COMMAND
//                            PARAM frame N", without PARAM when it has none; N the frame that
//                            delivered it), every change of its text fields ("ui text ID
//                            TEXT", the text in UTF-8) and what an on-screen keyboard's
//                            "KBText" shows after each key ("ui kbtext TEXT").
//  TAV_TEST_FRAME_FILE=FILE  the number of frames run so far, rewritten every 50 ms or so
//                            (through FILE.part renamed over it: never seen empty).
//  TAV_TEST_CLASS_LOG=FILE   after the first frame (the root state has started the common
//                            module), each class of the scene's common module, then
//                            "StateGameBase", is made by name through the class factory: one
//                            line each, "<name> made" when an object of that class came back,
//                            else "<name> none".
//  TAV_TEST_SCREEN_FILE=FILE whenever it changes, what the current game screen shows: a line
//                            "screen CLASS" (the screen's class name, "none" without a game
//                            screen), then one line per visible actor of each visible loaded
//                            layer of its UI that the graphics manager draws (a layer taken off
//                            its lists is left out), in drawing order: "actor LAYER ID X Y W H
//                            ENABLED SHOWS", X Y the actor's UI position (where its hit border
//                            is measured from, in logical screen pixels), W H its hit border's
//                            size, ENABLED 1 or 0, SHOWS "text=TEXT" (the text shown, or a text
//                            field's text, in UTF-8), "sprite=RESOURCE:ANIM" or "-"; and a last
//                            line "frame N" with the frame that showed it. Written through
//                            FILE.part renamed over it.
//  TAV_TEST_LOADING_LOG=FILE every frame drawn while a load holds a frame (between the files of
//                            a package, between the steps of a preload) is appended to FILE as
//                            a line "loading frame after frame N pushing CLASS" (CLASS the
//                            screen whose push is loading, "none" when no push is pending), the
//                            current screen as TAV_TEST_SCREEN_FILE describes it, and "end".
//  TAV_TEST_SPLASH_LOG=FILE  after every frame that drew an intro splash picture whose number
//                            or brightness differs from the line before, a line "splash K V
//                            frame N": K the picture's number (1 for "branding/splash1.png"),
//                            V its brightness (0 black to 255 full colours), N the frame.
//  TAV_TEST_TARGET_CHECK_LOG=FILE
//                            every draw into a render target that frames leave out (the target
//                            still holds what it would draw) is made all the same, and the
//                            target compared before and after it: a line "same frame N" or
//                            "differs frame N" appended to FILE (N the frames completed before).
//  TAV_TEST_HEAP_LOG=FILE    whenever the current game screen's class changes ("none" without a
//                            game screen), and again 60 frames later, a line "screen CLASS
//                            heap BYTES malloc BYTES resources N frame F" appended to FILE after
//                            frame F: the engine heaps' used bytes (SimpleHeap::getUsedBytes:
//                            over malloc the heaps keep no block sizes, so this is every byte
//                            allocated so far, frees not taken off), the process's malloc bytes
//                            (MemoryCore::getProcessMallocBytes) and the resources loaded.
//  TAV_TEST_SIGNAL_AT=STEP:SIGNAL
//                            the game raises SIGNAL ("HUP", "INT" or "TERM") on itself once,
//                            when its start reaches STEP (startStepTestHook): "before-folders",
//                            "after-profile-lock", "after-sdl-start" (SDL's video started, no
//                            window yet), "after-window" (the window open, the shell's modules
//                            not started), "before-first-frame" (the main loop about to start),
//                            or "on-intro" (after the first frame that finds the intro screen
//                            current).
void installTestHooksFromEnvironment();
// The start has reached the step named (TAV_TEST_SIGNAL_AT's steps); a no-op unless that
// switch names it.
void startStepTestHook(const char* step);
// Whether TAV_TEST_NO_MULTISAMPLE is set (read when asked: the window may come first).
bool testWindowWithoutMultisample();
void afterFrameTestHooks(uint32_t frame);
// After a frame drawn while a load holds a frame.
void afterLoadingFrameTestHooks();
// The screen file's text for the current game screen, without its "frame N" line.
std::string describeTestScreen();
// The frames completed so far (as last given to afterFrameTestHooks).
uint32_t testFramesRun();
// The input log's writer, adding " frame N" with N = testFramesRun(); a no-op when the log is
// off.
void logTestInput(const char* text);
// The line as it is; a no-op when the log is off.
void logTestInputLine(const char* text);
