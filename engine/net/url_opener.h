#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The platform's open-URL service: hands an address to the system's browser or store app.
/// Behind an interface so tests and tools can record instead of opening anything.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Opens url; false with error set when the platform refuses.
  virtual bool Open(std::string_view url, std::string& error) = 0;
};

/// Opens addresses through SDL (no shell is involved).
class SdlUrlOpener : public UrlOpener {
 public:
  /// Opens url with SDL_OpenURL.
  bool Open(std::string_view url, std::string& error) override;
};

}  // namespace engine
