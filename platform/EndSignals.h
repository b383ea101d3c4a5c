#pragma once

// The system's requests to end the game: SIGHUP (the terminal or the session that started it
// ended), SIGTERM (a kill, the session's shut-down) and SIGINT (Ctrl-C in its terminal). The game
// catches them itself before any library's start-up code runs (app/main.cpp); the handler only
// notes the signal, and the game looks at the note at every step of its start and at every pass of
// its main loop. A signal the game was started with ignored (`nohup`'s hang-up, the interrupt of a
// shell script's background job) is left ignored, as the one who started the game asked:
//  - before the profile is read (the folders, the data folder's check, the profile folder's
//    lock, the wait for the display), nothing is started that a leave would save: the game
//    ends there, with exit code 0;
//  - from then on it ends as after a close of its window: the screens save, the display is put
//    back, exit code 0 (1 when the leave's save failed);
//  - a start that had already failed (a data folder it cannot start from, no display) ends with
//    exit code 1 as it would without the signal;
//  - from the signal on nothing waits for the player: a message box asked for afterwards is not
//    shown (its text is on stderr, as every box's is), and one on the screen closes
//    (platform/Output.h, platform/MessageWindow.h).
// SDL 1.2 puts its own SIGINT and SIGTERM handler in place only over the default disposition, so
// with these installed first it keeps off them. Its handler only put a quit event on SDL's queue,
// and that queue is emptied by SDL_EventState (the window's set-up enables the system window
// events) and by every restart of SDL's video: a signal in the window's first second was lost.
// Without any handler the default would end the process at once, without the save.

// Installs the handlers over every disposition but an ignored one (the dispositions in place
// before are kept for platformReleaseEndSignals).
void platformCatchEndSignals();
// Puts back the dispositions that were in place before platformCatchEndSignals; forgets a
// pending signal and that one was asked.
void platformReleaseEndSignals();
// The signal that arrived since the last take (the first, when several did), else 0; taken.
int platformTakeEndSignal();
// Whether one arrived and is not taken yet (a wait that cannot end the game itself stops on it).
bool platformIsEndSignalPending();
// Whether one arrived since the handlers were installed, taken or not: the game is on its way
// out, and nothing may wait for the player any more (a message box). Async-signal-safe to read.
bool platformIsEndAsked();
// The signal's name for a log line ("SIGTERM"), "a signal" for another number.
const char* platformEndSignalName(int signal);
