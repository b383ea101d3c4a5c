#pragma once

// Opens a web page in the user's browser: "xdg-open URL" started through posix_spawnp with an
// argument vector (never a shell string). Does not wait for the browser. A failure to start the
// helper is logged on the debugger output and returns false; nothing else is reported.
bool platformOpenUrl(const char* url);

// Test seam: the program started in place of "xdg-open" (looked up in PATH unless it contains a
// slash). Null restores "xdg-open". The text must stay valid while it is installed.
void platformSetOpenUrlProgram(const char* program);

// Waits for every helper started by platformOpenUrl that is still running (tests use it to
// read what the helper did). Returns the number of helpers reaped.
int platformWaitOpenUrlHelpers();
