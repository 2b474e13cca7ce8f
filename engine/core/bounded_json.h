#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The deepest nesting of arrays and objects a document from outside the build (a server's
/// answer, a file in the data folder) may have. The library copies and prints documents
/// recursively, so a deeper one could overflow the stack; none of ours needs more than a
/// handful of levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

/// Parses JSON text from outside the build. nullopt, with error set to a sentence, when the
/// text is not JSON or nests deeper than kMaxJsonDepth (refused while parsing, before any
/// deep tree exists).
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error);

/// Reads a CBOR image from outside the build, with the same depth rule as ParseJson (the
/// CBOR reader itself recurses, so the rule also keeps the reader's stack bounded).
std::optional<nlohmann::json> ParseCbor(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
