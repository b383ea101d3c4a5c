#pragma once

// The system's requests to end the game: SIGHUP (the terminal or the session that started it
// ended), SIGTERM (a kill, the session's shut-down) and SIGINT (Ctrl-C in its terminal). The game
// catches them itself from the first line of its run; the handler only notes the signal, and the
// game looks at the note at every step of its start and at every pass of its main loop:
//  - before the profile is read (the folders, the data folder's check, the profile folder's
//    lock, the wait for the display), nothing is started that a leave would save: the game
//    ends there, with exit code 0;
//  - from then on it ends as after a close of its window: the screens save, the display is put
//    back, exit code 0 (1 when the leave's save failed).
// SDL 1.2 puts its own SIGINT and SIGTERM handler in place only over the default disposition, so
// with these installed first it keeps off them. Its handler only put a quit event on SDL's queue,
// and that queue is emptied by SDL_EventState (the window's set-up enables the system window
// events) and by every restart of SDL's video: a signal in the window's first second was lost.
// Without any handler the default would end the process at once, without the save.

// Installs the handlers (the dispositions in place before are kept for platformReleaseEndSignals).
void platformCatchEndSignals();
// Puts back the dispositions that were in place before platformCatchEndSignals; forgets a
// pending signal.
void platformReleaseEndSignals();
// The signal that arrived since the last take (the first, when several did), else 0; taken.
int platformTakeEndSignal();
// Whether one arrived and is not taken yet (a wait that cannot end the game itself stops on it).
bool platformIsEndSignalPending();
// The signal's name for a log line ("SIGTERM"), "a signal" for another number.
const char* platformEndSignalName(int signal);
