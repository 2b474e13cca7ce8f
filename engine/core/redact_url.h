#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The address without its query, fragment and user:password@, for log lines: queries may
/// carry tokens. Every log line that shows an address shows it through this.
std::string RedactUrl(std::string_view url);

}  // namespace engine
