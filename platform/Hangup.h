#pragma once

// The hang-up signal (SIGHUP: the terminal or the session that started the game ended) taken as
// the system's request to end, as SDL takes SIGTERM: the handler only notes it, and the shell
// ends the game at its next look as after a close (everything saved, exit code 0). Without the
// handler the signal's default would end the process at once, and the player's progress since
// the last save would be lost.

// Installs the handler (the disposition in place before is kept for platformReleaseHangup).
void platformCatchHangup();
// Puts the disposition back that was in place before platformCatchHangup; forgets a pending one.
void platformReleaseHangup();
// Whether a hang-up arrived since the last call (async-signal-safe to note, read here once).
bool platformTakeHangup();
