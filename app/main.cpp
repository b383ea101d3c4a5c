#include <malloc.h>

#include "app/MainLoop.h"
#include "app/ShellModules.h"

// glibc gives each thread that allocates its own malloc arena, each reserving up to 64 MB; the
// OpenGL driver's render threads and the game's own threads would each hold one. Two arenas
// serve a game whose work is on the main thread.
constexpr int kMallocArenas = 2;

int main(int argc, char** argv) {
  mallopt(M_ARENA_MAX, kMallocArenas);
  return runGame(argc, argv);
}
