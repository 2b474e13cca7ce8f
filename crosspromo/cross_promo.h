#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "crosspromo/cross_promo_item.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/prefab.h"
#include "engine/tasks/task.h"
#include "engine/tasks/tasks.h"

namespace engine {
class Button;
class RawImage;
class RenderTexture;
class Text;
class VideoPlayer;
}  // namespace engine

namespace LarkmoorSDK {

/// The cross-promotion panel: on its first frame it fetches the catalogue and the cross-map,
/// parses them on the worker pool, caches the active entries' videos in the data folder and
/// plays them one after another in its box ("XPCrossBox"), with the game's name and a play
/// button; a click opens the promoted game's store page. Impressions and clicks go to
/// AdJustHelper with the cross-map's tokens.
///
/// Cache files are named from the catalogue's "gamename" + "hashkey" + ".mp4", cleaned by
/// RirozoveSDK::CachePath so remote text never names a file outside the data folder. A video
/// arrives as a ".part" file renamed into place once complete, so the player never picks a
/// half-written one. The completeness check of a cached file runs on the worker pool.
class CrossPromo final : public engine::Component {
 public:
  /// Set at creation: the object stays active exactly when this is true. With false, the
  /// panel (and its fetches) waits until another part switches the object on.
  bool autoHide = true;
  /// True until playback has been started once.
  bool once = true;
  /// The box placed as the child "XPCrossBox" at creation when the object has none (one box
  /// file for every scene with a panel).
  std::shared_ptr<engine::Prefab> boxPrefab;

  /// Catalogue addresses; empty fields take the build settings' (ConfigCommon) at creation.
  std::string getOssURL;
  std::string getURL;
  std::string mapURL;

  /// The asset made by the last click.
  std::optional<CrossPromoItem> _currentCrossPromoAsset;

  // Play lists, built on the main thread after the parse.
  /// For every catalogue entry, in order: the file_url of its first creative.
  std::vector<std::string> _vidoList;
  /// For every active entry: its package id.
  std::vector<std::string> _playstore_url;
  /// For every active entry: the full path of its cached video.
  std::vector<std::string> _filePaths;
  /// For every active entry: its display name.
  std::vector<std::string> _gameNames;

  /// The catalogue entries, the parsed cross-map and the catalogue header's hashkey; valid
  /// once the start-up sequence has parsed them.
  const nlohmann::json& campaign_list() const;
  const nlohmann::json& crossMap() const;
  std::string hashKey() const;
  /// The address of this component's last successful catalogue fetch; empty before.
  std::string lastUrl() const;
  /// True once the start-up sequence has built the lists (false when it stopped early).
  bool listsBuilt() const { return listsBuilt_; }
  /// Video caching routines started and not finished (checks and downloads).
  int downloadsRunning() const { return downloadsRunning_; }

  /// The catalogue text: the primary address, or the backup one when the last successful
  /// fetch of this component came from the primary. A failed fetch gives what arrived.
  engine::Tasks::Awaitable<std::string> asyncGetJSONRequest();
  /// The cross-map text.
  engine::Tasks::Awaitable<std::string> asyncGetCrossMap();
  /// Parses the cross-map on a worker; empty text gives a null node, other text that is not
  /// JSON fails the task.
  static engine::Tasks::Awaitable<nlohmann::json> GetCrossMap(std::string jsonString);
  /// Parses the catalogue on a worker and returns its "cross_promo_item_list" (empty when
  /// missing); also hands it to callback. Fails for text that is not a JSON object.
  engine::Tasks::Awaitable<nlohmann::json> asyncParseJSON(
      std::string json_txt, std::function<void(const nlohmann::json&)> callback);
  /// True when the file at filePath exists and its length is the length url declares. Runs
  /// on the worker pool (a slow server never holds a frame).
  static engine::Tasks::Awaitable<bool> CheckLoaclFileState(std::string filePath, std::string url);
  /// Caches one video at filePath unless it is complete already; callback (may be empty)
  /// runs after a successful download. A main-thread routine.
  engine::Routine DownloadVideo(std::string video_url, std::string filePath,
                                std::function<void()> callback);

  /// Starts the queue at a random entry; see the class comment.
  void PlayQueuen();
  /// Prepares the player when it has an address and is neither playing nor prepared.
  void Play();
  /// Counts an impression on the current asset, if there is one.
  void OnImpression();
  /// Grows the box to full size over 0.4 s, from its current scale.
  void Show();
  /// Shrinks the box to nothing over 0.4 s, from its current scale.
  void Hide();
  /// The handler of the box and of the play button: opens the current entry's store page.
  void OnClickEvent();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // What the worker tasks share with the main thread; they hold it, not the component, so
  // a panel destroyed mid-fetch leaves them nothing dangling.
  struct Shared {
    mutable std::mutex mutex;  // guards lastUrl, hashKey and timestamp
    std::string lastUrl;
    std::string hashKey;
    std::string timestamp;
    std::string jsonText;
    std::string mapText;
    nlohmann::json crossMap;
    nlohmann::json campaign_list = nlohmann::json::array();
    std::string parseError;
    std::atomic<bool> fetched{false};
    std::atomic<bool> mapParsed{false};
    std::atomic<bool> catalogueParsed{false};
    std::atomic<bool> parseFailed{false};
  };

  engine::Routine StartUp();
  engine::Routine NextVideo(bool waitFrame);
  engine::Routine Animate(float duration, float from, float to);
  void BuildLists();
  void FindSceneParts();
  void LoadVideo(int index);
  void OnLoopPointReached();
  void OnErrorReceived();
  void OnPrepared();
  void OnFrameReady(std::int64_t frame);
  void AdvanceIndex();
  std::string ImpressionToken(const std::string& package) const;
  std::string ClickToken(const std::string& package) const;
  void SetBoxScale(float scale);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  bool listsBuilt_ = false;
  int downloadsRunning_ = 0;
  // Downloads by cache path: a second entry with the same file waits for the first, or hears
  // its result when it already ended while the list was built.
  std::map<std::string, engine::Task<bool>> downloads_;

  engine::Ref<engine::GameObject> corssBox;
  engine::Ref<engine::Button> _containerButton;
  engine::Ref<engine::Button> _PlayButton;
  engine::Ref<engine::Text> _gameName;
  engine::Ref<engine::RawImage> _videoContent;
  engine::Ref<engine::VideoPlayer> _videoPlayer;
  std::shared_ptr<engine::RenderTexture> _renderTexture;
  engine::Coroutine animation_;
  int frameListener_ = 0;
};

}  // namespace LarkmoorSDK
