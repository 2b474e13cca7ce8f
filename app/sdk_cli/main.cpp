// doodle-sdk: the network and file utilities of the game, one subcommand a run.
#include <iostream>
#include <string>
#include <vector>

#include "app/sdk_cli/sdk_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunSdkCli(args, std::cout, std::cerr);
}
