// The development catalogue server: serves the catalogue documents of assets/promo/ and the
// generated clips and icons over the loopback until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/promo-server/promo_server.h"

namespace {

// Blocked in every thread, so that sigwait below is the only one to see them.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Serves the cross-promotion catalogue, its clips and icons on 127.0.0.1"};
  promo_server::Options options;
  std::vector<std::string> roots{std::string(DG_ASSET_DIR) + "/promo",
                                 std::string(DG_GENERATED_DIR) + "/promo"};
  std::string baseFile;
  app.add_option("--port", options.port, "port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_option("--root", roots, "folders to serve, searched in order")->capture_default_str();
  app.add_option("--base-file", baseFile,
                 "write the base URL (http://127.0.0.1:PORT) to this file once listening");
  CLI11_PARSE(app, argc, argv);
  options.roots.assign(roots.begin(), roots.end());

  const sigset_t stop = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    promo_server::PromoServer server(options);
    if (!baseFile.empty()) {
      // Written to a temporary name and renamed, so a script polling for it never reads
      // half an address.
      const std::string temporary = baseFile + ".tmp";
      std::ofstream(temporary) << server.base() << '\n';
      if (std::rename(temporary.c_str(), baseFile.c_str()) != 0) {
        std::cerr << "promo-server: cannot write " << baseFile << '\n';
        return 1;
      }
    }
    std::cout << "promo-server: serving " << server.base() << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    std::cout << "promo-server: stopping" << std::endl;
  } catch (const std::runtime_error& error) {
    std::cerr << "promo-server: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
