/*
 * Turns JSON text or CBOR bytes into a tree through one shared path. Both entry points call Parse,
 * which runs the library's event reader into a builder that counts open containers and passes
 * events on to the library's tree builder. A handler that returns false ends the parse, which is
 * how the depth limit takes hold. Depth refusals, syntax errors and exceptions come back as
 * nullopt with error set; on success error is left untouched.
 */
#include "engine/core/bounded_json.h"

#include <fmt/format.h>

#include <exception>

namespace engine {

namespace {

using Json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// The library's own tree builder, stopped at the first container past the limit: the
// parse ends there, so neither the reader nor the tree ever goes deeper.
class DepthLimitedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The tree is built in place in root, which must outlive this builder. The false turns off the
  // library builder's own throwing on parse errors.
  explicit DepthLimitedBuilder(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(string_t& value) { return dom_.string(value); }
  bool binary(binary_t& value) { return dom_.binary(value); }
  bool key(string_t& value) { return dom_.key(value); }
  // Enter comes first, so a refused container never reaches the tree.
  bool start_object(std::size_t elements) { return Enter() && dom_.start_object(elements); }
  bool end_object() {
    // Leaving a container frees its level, so siblings do not add up: [[],[]] peaks at depth 2.
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) { return Enter() && dom_.start_array(elements); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool Enter() {
    // The count includes the container being opened: with a limit of 64, the 64th nested one
    // passes and the 65th is refused.
    if (++depth_ > kMaxJsonDepth) {
      error_ = fmt::format("the document nests deeper than {} levels", kMaxJsonDepth);
      return false;
    }
    return true;
  }

  DomBuilder dom_;
  std::size_t depth_ = 0;
  std::string error_;
};

template <typename Input>
std::optional<Json> Parse(Input&& input, nlohmann::detail::input_format_t format,
                          std::string& error) {
  Json root;
  DepthLimitedBuilder builder(root);
  try {
    // sax_parse is strict by default, so leftover input after a complete document is an error as
    // well.
    if (Json::sax_parse(std::forward<Input>(input), &builder, format)) {
      return root;
    }
  } catch (const std::exception& e) {
    // The tree builder throws, whatever it was told, for a container longer than memory.
    error = e.what();
    return std::nullopt;
  }
  // An empty builder error means the parse stopped without any handler recording a reason.
  error = builder.error().empty() ? std::string("the document ends early") : builder.error();
  return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error) {
  return Parse(text, nlohmann::detail::input_format_t::json, error);
}

std::optional<nlohmann::json> ParseCbor(std::span<const std::uint8_t> bytes, std::string& error) {
  return Parse(bytes, nlohmann::detail::input_format_t::cbor, error);
}

}  // namespace engine
