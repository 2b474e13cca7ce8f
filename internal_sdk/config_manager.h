#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/singleton.h"
#include "engine/tasks/tasks.h"

namespace RirozoveSDK {

/// The house ads' remote configuration: fetches the catalogue document, keeps its entry list
/// and picks the one entry every house-ad view shows, the one with the highest "weight".
/// Main thread only; only the JSON parse runs on a worker.
class ConfigManager : public Assets::Scripts::Common::Singleton<ConfigManager> {
 public:
  using Json = nlohmann::json;

  /// The build setting that holds the catalogue's address: the cross-promotion panel's
  /// primary catalogue, the one document both read.
  static constexpr const char* kCatalogueUrlKey = "crosspromo.getOssUrl";
  /// The settings key under which the first document's header hash key is kept.
  static constexpr const char* kCrossPromoKey = "CrossPromoKey";

  /// Address of the catalogue document; empty means the build setting's, read at each Init.
  std::string getURL;

  /// The entry list of the last document that parsed; an empty array before.
  const Json& jsonArray() const { return ja_; }
  /// The entry GetMax chose when the last fetch completed; an empty object before.
  const Json& WeightMax() const { return weightMax_; }

  /// The address Init fetches: getURL, or the build setting's when getURL is empty.
  std::string CatalogueUrl() const;
  /// Fetches and parses the document at CatalogueUrl() and replaces the entry list and the choice.
  /// False, with an error line, when the body is empty or not a JSON object; the previous
  /// list then stays.
  engine::Tasks::Awaitable<bool> Init();
  /// The entry with the highest weight, the later one on a tie; the first usable entry when
  /// every weight is below 0; an empty object when there is none. An entry whose weight is
  /// missing or not a whole number (a JSON number or decimal digits, within 32 bits) is
  /// skipped, with one error line per document.
  Json GetMax() const;
  /// Parses a catalogue text on a worker and returns its "cross_promo_item_list" (an empty
  /// array when it has none); stores the header's hash key under kCrossPromoKey when that
  /// key was never stored. nullopt, with an error line, when the text is not a JSON object.
  engine::Tasks::Awaitable<std::optional<Json>> asyncParseJSON(std::string json_txt);
  /// Downloads Url to LocalPath, replacing what is there. The body goes to a side file that
  /// is renamed into place only once complete, so a failed download leaves no file at
  /// LocalPath (and no side file). False, with an error line, on failure.
  engine::Tasks::Awaitable<bool> CacheVide(std::string Url, std::string LocalPath);

  /// The whole number an entry's "weight" holds, or nullopt.
  static std::optional<std::int32_t> Weight(const Json& entry);
  /// An entry member read as text: its string, or "" when it is missing or not a string.
  static std::string Text(const Json& node, std::string_view key);
  /// The entry's first creative, or an empty object.
  static const Json& FirstCreative(const Json& entry);

 private:
  friend class Assets::Scripts::Common::Singleton<ConfigManager>;
  ConfigManager();

  Json ja_ = Json::array();
  Json weightMax_ = Json::object();
  // Entries of the current list whose bad weight was already reported.
  mutable std::set<std::size_t> reported_;
};

}  // namespace RirozoveSDK
