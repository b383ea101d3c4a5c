#include "app/MainLoop.h"
#include "app/ShellModules.h"

int main(int argc, char** argv) {
  return runGame(argc, argv);
}
