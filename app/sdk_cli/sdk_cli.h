#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// The doodle-sdk developer tool: runs one subcommand of the network and file utilities
/// (download, fetch, check-file, image, store-url, utf16-write, utf16-read, table-save,
/// table-load) with the build settings loaded, writing results to out and a one-line error
/// to err. args are the words after the program name. Returns the exit status: 0 on success.
int RunSdkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
