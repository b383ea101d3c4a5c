#include <malloc.h>

#include "app/MainLoop.h"
#include "app/ShellModules.h"
#include "platform/EndSignals.h"

// glibc gives each thread that allocates its own malloc arena, each reserving up to 64 MB; the
// OpenGL driver's render threads and the game's own threads would each hold one. Two arenas
// serve a game whose work is on the main thread.
constexpr int kMallocArenas = 2;

namespace {
// The system's requests to end (platform/EndSignals.h) are caught before anything of the program
// runs: the dynamic loader calls the program's pre-initialisers once it has mapped the libraries,
// before any library's or the program's own start-up code (the graphics and sound libraries' take
// tens of milliseconds). Before this only the loader's mapping runs, and a signal there has its
// default action.
void catchEndSignalsFirst(int, char**, char**) { platformCatchEndSignals(); }
}  // namespace

__attribute__((section(".preinit_array"), used)) void (*const kCatchEndSignalsFirst)(int, char**, char**) =
    &catchEndSignalsFirst;

int main(int argc, char** argv) {
  mallopt(M_ARENA_MAX, kMallocArenas);
  return runGame(argc, argv);
}
