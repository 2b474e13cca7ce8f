/*
 * Works by plain text search: cuts at the first ? or #, then drops credentials from what remains.
 */
#include "engine/core/redact_url.h"

namespace engine {

std::string RedactUrl(std::string_view url) {
  const std::size_t cut = url.find_first_of("?#");
  std::string shown(url.substr(0, cut));
  // user:password@ in the authority is a secret too.
  const std::size_t scheme = shown.find("://");
  const std::size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t authorityEnd = shown.find('/', authorityStart);
  // Searching backwards from the path's slash finds the authority's last @, so u:p@q@host/x
  // becomes host/x.
  const std::size_t at = shown.rfind('@', authorityEnd);
  if (at != std::string::npos && at >= authorityStart) {
    shown.erase(authorityStart, at + 1 - authorityStart);
  }
  // A removed fragment leaves this same marker.
  if (cut != std::string_view::npos) {
    shown += "?...";
  }
  return shown;
}

}  // namespace engine
