#include "app/MainLoop.h"
#include "app/ShellModules.h"

int main(int argc, char** argv) {
  useEngineAudio();
  return runGame(argc, argv);
}
