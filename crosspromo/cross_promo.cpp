/*
 * Plays downloaded promotion clips in a panel, one after another, and reports impressions and
 * clicks. Start launches StartUp, which has the catalogue and the cross-map fetched and parsed on
 * the workers, polls flags in the shared state once a frame, then builds the lists and starts
 * playback. Worker tasks get copies or that shared state, not the component, so they can outlive
 * it. _playstore_url, _filePaths and _gameNames are parallel lists, and ClickNumCount::clicknum_3
 * is the one index into them that playback, clicks and impressions share.
 */
#include "crosspromo/cross_promo.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "analytics/ad_just_helper.h"
#include "analytics/ad_log.h"
#include "analytics/click_num_count.h"
#include "crosspromo/config_common.h"
#include "engine/core/bounded_json.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/net/http_client.h"
#include "engine/render/render_texture.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/field_codecs.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/tasks/task_system.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"
#include "internal_sdk/cache_file.h"
#include "internal_sdk/cache_path.h"
#include "internal_sdk/http_helper.h"

DG_REGISTER_COMPONENT(LarkmoorSDK::CrossPromo, "CrossPromo") {
  type.Field("autoHide", &LarkmoorSDK::CrossPromo::autoHide)
      .Field("once", &LarkmoorSDK::CrossPromo::once)
      .Field("boxPrefab", &LarkmoorSDK::CrossPromo::boxPrefab)
      .Field("getOssURL", &LarkmoorSDK::CrossPromo::getOssURL)
      .Field("getURL", &LarkmoorSDK::CrossPromo::getURL)
      .Field("mapURL", &LarkmoorSDK::CrossPromo::mapURL);
}

namespace LarkmoorSDK {

namespace {

using Json = nlohmann::json;
using RirozoveSDK::AdLog;

constexpr float kShowHideSeconds = 0.4f;
constexpr const char* kBoxPath = "XPCrossBox";
constexpr const char* kPlayerPath = "XPCrossBox/XPAds/VideoPlayer";
constexpr const char* kContentPath = "XPCrossBox/XPAds/Content";
constexpr const char* kNamePath = "XPCrossBox/XPAdTitle/GameStr";
constexpr const char* kPlayButtonPath = "XPCrossBox/XPAdTitle/PlayButton";
constexpr const char* kPlayLabelPath = "XPCrossBox/XPAdTitle/PlayButton/Text";
constexpr const char* kVideoExtension = ".mp4";
constexpr const char* kTextureTemplate = "textures/VideoPlayerTexture.json";
// The size of the clips when the template is missing (logged by the asset database).
constexpr int kFallbackWidth = 540;
constexpr int kFallbackHeight = 960;
constexpr const char* kCatalogueList = "cross_promo_item_list";
constexpr long kHttpOk = 200;

// A member read as text: anything but a string reads as "" (entries that lack a field).
std::string Text(const Json& object, const char* key) {
  if (!object.is_object()) {
    return {};
  }
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Gives a reference into entry, so the result must not outlive it. With no creative the static
// empty object stands in, and Text then reads each of its fields as "".
const Json& FirstCreative(const Json& entry) {
  static const Json kNone = Json::object();
  if (!entry.is_object()) {
    return kNone;
  }
  const auto it = entry.find("creative_list");
  if (it == entry.end() || !it->is_array() || it->empty()) {
    return kNone;
  }
  return (*it)[0];
}

// Needs a JSON true: a missing field, 1 or "true" all count as inactive.
bool IsActive(const Json& entry) {
  if (!entry.is_object()) {
    return false;
  }
  const auto it = entry.find("active");
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// The cross-map's entry for the promoted package in this app's row; null when any level is
// missing.
const Json* MapEntry(const Json& crossMap, const std::string& package) {
  if (!crossMap.is_object()) {
    return nullptr;
  }
  const auto app = crossMap.find(ConfigCommon::appIdentifier());
  if (app == crossMap.end() || !app->is_object()) {
    return nullptr;
  }
  const auto entry = app->find(package);
  // Points into crossMap, so it is good only until that document is replaced. The value can be a
  // string or an object; the token functions tell them apart.
  return entry == app->end() ? nullptr : &*entry;
}

// Remote text: malformed or too deeply nested throws, as a parse failure of the panel.
Json ParseOrThrow(std::string_view text) {
  std::string error;
  std::optional<Json> doc = engine::ParseJson(text, error);
  if (!doc) {
    throw std::runtime_error(error);
  }
  return std::move(*doc);
}

std::string BytesToText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The text is whatever the buffer holds, even after a failed download; succeeded is what tells the
// cases apart. A non-null succeeded must stay alive until the task is done, as the local of the
// awaiting coroutine in asyncGetJSONRequest does.
engine::Tasks::Awaitable<std::string> FetchText(std::string url, bool* succeeded) {
  std::vector<std::uint8_t> buffer;
  // The catalogue and the cross-map are documents: a few kilobytes, never megabytes.
  const bool ok = co_await RirozoveSDK::HttpHelper::Instance().ResumeDownload(
      url, buffer, {}, RirozoveSDK::HttpHelper::kMaxDocumentBytes);
  if (succeeded != nullptr) {
    *succeeded = ok;
  }
  co_return BytesToText(buffer);
}

// Reads only the answer's head: the body is never needed to know its length.
class LengthProbe : public engine::HttpBodySink {
 public:
  // Stays 0, with no length, when no response head arrives, so a failed request cannot pass for a
  // match.
  long status = 0;
  std::optional<std::int64_t> length;
  bool OnHead(const engine::HttpResponseHead& head) override {
    status = head.status;
    length = head.contentLength;
    return false;
  }
  bool OnData(std::span<const std::byte>) override { return false; }
};

// An exception_ptr cannot be inspected directly, so it is rethrown to reach its message. The
// pointer must not be null.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// The mutex does not cover this document. A worker fills it before setting catalogueParsed, so
// read it after that flag is seen.
const nlohmann::json& CrossPromo::campaign_list() const {
  return shared_->campaign_list;
}

const nlohmann::json& CrossPromo::crossMap() const {
  return shared_->crossMap;
}

// Returns a copy made under the lock, because asyncParseJSON writes the key from a task.
std::string CrossPromo::hashKey() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->hashKey;
}

std::string CrossPromo::lastUrl() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lastUrl;
}

engine::Tasks::Awaitable<std::string> CrossPromo::asyncGetJSONRequest() {
  // A plain function making the task: its frame holds copies, never the component.
  auto fetch = [](std::shared_ptr<Shared> shared, std::string primary,
                  std::string backup) -> engine::Tasks::Awaitable<std::string> {
    std::string url;
    {
      // The first request goes to the primary address. Once the primary has served a fetch the
      // next one asks the backup, and after a backup success the primary again; a failure leaves
      // lastUrl alone, so the same address is asked again. The lock is released before the
      // co_await because a coroutine may resume on another thread, and a std::mutex must be
      // unlocked by the thread that locked it.
      std::lock_guard lock(shared->mutex);
      url = shared->lastUrl == primary ? backup : primary;
    }
    bool ok = false;
    std::string text = co_await FetchText(url, &ok);
    if (ok) {
      std::lock_guard lock(shared->mutex);
      shared->lastUrl = url;
    }
    co_return text;
  };
  return fetch(shared_, getOssURL, getURL);
}

engine::Tasks::Awaitable<std::string> CrossPromo::asyncGetCrossMap() {
  return FetchText(mapURL, nullptr);
}

// Empty text becomes a null document instead of a parse error. A cross-map that did not arrive
// therefore does not stop the panel: MapEntry finds no row and the tokens come out empty.
engine::Tasks::Awaitable<nlohmann::json> CrossPromo::GetCrossMap(std::string jsonString) {
  // By reference: the text lives in this frame until the worker is done (gcc 12 frees a
  // moved-in capture of a co_await operand twice).
  Json root = co_await engine::Tasks::RunOnWorker(
      [&jsonString] { return jsonString.empty() ? Json() : ParseOrThrow(jsonString); });
  co_return root;
}

// Malformed text or a top level that is not an object throws out of the task. The callback runs
// inside the task, before it completes, and so not on the component's routine.
engine::Tasks::Awaitable<nlohmann::json> CrossPromo::asyncParseJSON(
    std::string json_txt, std::function<void(const nlohmann::json&)> callback) {
  auto parse = [](std::shared_ptr<Shared> shared, std::string text,
                  std::function<void(const Json&)> done) -> engine::Tasks::Awaitable<Json> {
    Json doc = co_await engine::Tasks::RunOnWorker([&text] { return ParseOrThrow(text); });
    if (!doc.is_object()) {
      throw std::runtime_error("the catalogue is not a JSON object");
    }
    const Json header = doc.value("header", Json::object());
    {
      std::lock_guard lock(shared->mutex);
      shared->hashKey = Text(header, "hashkey");
      // Kept as JSON text whatever its type: the number 5 gives 5, while a string keeps its
      // quotes.
      shared->timestamp = header.is_object() && header.contains("timestamp")
                              ? header["timestamp"].dump()
                              : std::string();
    }
    // A missing or mistyped list gives an empty array rather than a failure, and playback then has
    // nothing to choose from.
    Json list = Json::array();
    const auto it = doc.find(kCatalogueList);
    if (it != doc.end() && it->is_array()) {
      list = std::move(*it);
    }
    if (done) {
      done(list);
    }
    co_return list;
  };
  return parse(shared_, std::move(json_txt), std::move(callback));
}

// True when the file exists and its size equals the length announced by a 200 answer. A missing
// file is settled without a request, and an answer without a length counts as a mismatch, which
// leads to a new download. The job may capture the parameters by reference because this
// coroutine's frame holds them until the job ends.
engine::Tasks::Awaitable<bool> CrossPromo::CheckLoaclFileState(std::string filePath,
                                                               std::string url) {
  const engine::HttpTimeouts timeouts = RirozoveSDK::HttpHelper::Instance().timeouts();
  co_return co_await engine::Tasks::RunOnWorker([&filePath, &url, timeouts] {
    std::error_code ec;
    const auto local = std::filesystem::file_size(filePath, ec);
    if (ec) {
      return false;
    }
    engine::HttpRequest request;
    request.url = url;
    request.timeouts = timeouts;
    request.cancel = engine::Tasks::Stopping();
    LengthProbe probe;
    engine::HttpGet(request, probe);
    // An error page of the same length is not the video.
    return probe.status == kHttpOk && probe.length &&
           *probe.length == static_cast<std::int64_t>(local);
  });
}

// The callback runs only after a transfer that wrote the file. A file that was already complete,
// or a failed job, ends the routine without calling it.
engine::Routine CrossPromo::DownloadVideo(std::string video_url, std::string filePath,
                                          std::function<void()> callback) {
  ++downloadsRunning_;
  // Counts down however the routine ends, also when it is stopped with its component.
  struct Running {
    int& count;
    ~Running() { --count; }
  } running{downloadsRunning_};
  // The check and the transfer run as one job on the workers; a second entry with the same
  // file waits for the job already running instead of writing the file at the same time.
  auto cache = [](std::string url, std::string path) -> engine::Tasks::Awaitable<bool> {
    if (co_await CheckLoaclFileState(path, url)) {
      co_return false;
    }
    // A temporary of its own: a panel of the next scene may fetch the same video meanwhile.
    co_await RirozoveSDK::CacheFile::Download(url, path);
    co_return true;
  };
  engine::Task<bool> job;
  if (auto inFlight = downloads_.find(filePath); inFlight != downloads_.end()) {
    job = inFlight->second;
  } else {
    engine::Log("file path:" + filePath);
    job = engine::Tasks::Spawn(engine::Tasks::Workers(), cache(video_url, filePath));
    // Keyed by the local path rather than the address, since the file is what two jobs must not
    // write at once.
    downloads_[filePath] = job;
  }
  // Polling keeps the wait in this routine, so everything after it, the callback included, runs
  // here and ends with the component.
  while (!job.IsReady()) {
    co_await engine::NextFrame{};
  }
  if (job.Failed()) {
    engine::Log("Download failed: " + ErrorText(job.error()));
    co_return;
  }
  // False means the local size matched the server's, which is why one number can be logged for
  // both lengths.
  if (!job.Get()) {
    std::error_code ec;
    const auto length = std::filesystem::file_size(filePath, ec);
    engine::Log("ContentLength: {}    fileInfo.Length: {}", length, length);
    co_return;
  }
  engine::Log("Video downloaded successfully,视频下载成功");
  if (callback) {
    callback();
  }
}

void CrossPromo::Awake() {
  // An address set on the component wins; a build setting fills in only an empty one.
  if (getOssURL.empty())
    getOssURL = ConfigCommon::getOssUrl();
  if (getURL.empty())
    getURL = ConfigCommon::getBackUpUrl();
  if (mapURL.empty())
    mapURL = ConfigCommon::crossMapUrl();
  FindSceneParts();
  gameObject().SetActive(autoHide);
}

void CrossPromo::Start() {
  StartCoroutine(StartUp());
}

void CrossPromo::OnDestroy() {
  engine::Log("CleanTexture");
  // Empty when FindSceneParts returned before making the texture, for example because the player
  // was missing.
  if (_renderTexture) {
    _renderTexture->Release();
  }
}

void CrossPromo::FindSceneParts() {
  // A box already below this object is used as it is, and the prefab is a fallback. The copy is
  // renamed because the part paths all begin with this name.
  if (transform().Find(kBoxPath) == nullptr && boxPrefab) {
    if (engine::GameObject* box = engine::Instantiate(*boxPrefab, &transform())) {
      box->SetName(kBoxPath);
    }
  }
  engine::Transform* box = transform().Find(kBoxPath);
  if (box == nullptr) {
    engine::LogError("CrossPromo '{}': no \"{}\" below it", gameObject().name(), kBoxPath);
    return;
  }
  corssBox = &box->gameObject();
  // A missing part is logged and leaves its reference null, and setup goes on with the others.
  // Later code therefore has to test each reference before using it.
  auto find = [this]<typename T>(const char* path, engine::Ref<T>& out) {
    engine::Transform* part = transform().Find(path);
    T* component = part != nullptr ? part->gameObject().GetComponent<T>() : nullptr;
    if (component == nullptr) {
      engine::LogError("CrossPromo '{}': \"{}\" is missing", gameObject().name(), path);
    }
    out = component;
  };
  find(kBoxPath, _containerButton);
  find(kPlayButtonPath, _PlayButton);
  find(kNamePath, _gameName);
  find(kContentPath, _videoContent);
  engine::Ref<engine::Text> playLabel;
  find(kPlayLabelPath, playLabel);
  if (engine::Text* name = _gameName.Get()) {
    name->color = engine::Color::Black();
  }
  if (engine::Button* button = _containerButton.Get()) {
    button->onClick.AddListener([this] { OnClickEvent(); });
  }
  if (engine::Button* button = _PlayButton.Get()) {
    // The play button ends up with this one handler, as both its listeners and its onClickCalls
    // are emptied first. The container button keeps what it has and gains the handler.
    button->onClick.RemoveAllListeners();
    button->onClickCalls.clear();
    button->onClick.AddListener([this] { OnClickEvent(); });
  }
  if (engine::Text* label = playLabel.Get()) {
    label->color = engine::Color::Black();
  }
  find(kPlayerPath, _videoPlayer);
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr) {
    return;
  }
  const auto pattern = engine::Assets(engine()).Load<engine::RenderTexture>(kTextureTemplate);
  _renderTexture = pattern
                       ? std::make_shared<engine::RenderTexture>(pattern->descriptor())
                       : std::make_shared<engine::RenderTexture>(kFallbackWidth, kFallbackHeight);
  // The player draws into the same texture that the image shows, so both must be given this one
  // object.
  if (engine::RawImage* content = _videoContent.Get()) {
    content->texture = _renderTexture;
  }
  player->targetTexture = _renderTexture;
  player->prepareCompleted.AddListener([this](engine::VideoPlayer&) { OnPrepared(); });
  player->sendFrameReadyEvents = true;
  _renderTexture->Create();
}

// Waits are frame loops, not WaitUntil{[capture] {...}}: gcc 12 destroys a capturing
// lambda inside a co_await operand twice.
engine::Routine CrossPromo::StartUp() {
  // Without the task system nothing would set the flags, and the loops below would wait forever.
  if (engine().GetSystem<engine::TaskSystem>() == nullptr) {
    engine::LogError("CrossPromo '{}': no task system, nothing is fetched", gameObject().name());
    co_return;
  }
  const std::shared_ptr<Shared> shared = shared_;
  // Reset before the tasks are spawned: a flag left true by an earlier run would let the loops
  // pass before the new data is there.
  shared->fetched = false;
  shared->mapParsed = false;
  shared->catalogueParsed = false;
  shared->parseFailed = false;
  shared->jsonText.clear();
  shared->mapText.clear();
  auto fetchStep = [](std::shared_ptr<Shared> s, engine::Tasks::Awaitable<std::string> catalogue,
                      engine::Tasks::Awaitable<std::string> map) -> engine::Tasks::Awaitable<void> {
    s->jsonText = co_await std::move(catalogue);
    s->mapText = co_await std::move(map);
    // Set last, because the routine reads both texts as soon as it sees this flag.
    s->fetched = true;
  };
  engine::Tasks::Spawn(engine::Tasks::Workers(),
                       fetchStep(shared, asyncGetJSONRequest(), asyncGetCrossMap()));
  AdLog::Log("WaitWhile1");
  while (!shared->fetched) {
    co_await engine::NextFrame{};
  }
  engine::Log("content:" + shared->jsonText);
  engine::Log("content:" + shared->mapText);

  // Both parses are made here and only run on the worker: the task never reaches back
  // into the component.
  auto parseStep = [](std::shared_ptr<Shared> s, engine::Tasks::Awaitable<Json> map,
                      engine::Tasks::Awaitable<Json> catalogue) -> engine::Tasks::Awaitable<void> {
    try {
      s->crossMap = co_await std::move(map);
      // The list itself is dropped here, since storeList has already saved it. Awaiting still
      // matters: it brings a catalogue parse error into this try block.
      co_await std::move(catalogue);
    } catch (const std::exception& e) {
      // The message goes in before the flag, which is the routine's signal to read it.
      s->parseError = e.what();
      s->parseFailed = true;
      co_return;
    }
    // Despite its name this means that both parses succeeded, as it is reached after the catalogue
    // too.
    s->mapParsed = true;
  };
  std::weak_ptr<Shared> weak = shared;
  auto storeList = [weak](const Json& list) {
    if (const auto s = weak.lock()) {
      s->campaign_list = list;
      s->catalogueParsed = true;
    }
  };
  engine::Tasks::Spawn(
      engine::Tasks::Workers(),
      parseStep(shared, GetCrossMap(shared->mapText), asyncParseJSON(shared->jsonText, storeList)));
  AdLog::Log("WaitWhile2");
  while (!shared->mapParsed && !shared->parseFailed) {
    co_await engine::NextFrame{};
  }
  if (shared->parseFailed) {
    // Remote text that is not a catalogue: the panel stays empty for this run.
    engine::LogError("ParseJson failed: " + shared->parseError);
    co_return;
  }
  AdLog::Log("WaitWhile3");
  // storeList runs within the catalogue parse that mapParsed waits for, so this flag is normally
  // set on arrival.
  while (!shared->catalogueParsed) {
    co_await engine::NextFrame{};
  }
  engine::Log("ParseJson:" + shared->jsonText);
  {
    std::lock_guard lock(shared->mutex);
    engine::Log("timestamp: " + shared->timestamp);
  }
  engine::Log(shared->campaign_list.dump());
  // The lists must exist before PlayQueuen, which picks its index from their size.
  BuildLists();
  PlayQueuen();
}

void CrossPromo::BuildLists() {
  // A finished job stays shared until the list is built again: on a busy machine the first of
  // two entries with one file can finish before the second is listed, and the second must
  // still hear that the transfer wrote the file.
  std::erase_if(downloads_, [](const auto& entry) { return entry.second.IsReady(); });
  const Json& list = shared_->campaign_list;
  const std::filesystem::path folder = engine::DataFolder::Path();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const Json& creative = FirstCreative(entry);
    const std::string package = Text(entry, "playstore_url");
    const std::string hash = Text(creative, "hashkey");
    // Added for each catalogue entry, while the three parallel lists skip inactive entries and
    // those without a cache path. Starting from empty lists, with A active, B inactive and C
    // active, the address of C is _vidoList[2] but its file is _filePaths[1]. The download below
    // therefore uses i, and clicknum_3 must not index this list.
    _vidoList.push_back(Text(creative, "file_url"));
    engine::Log("package: " + package + "          hashkey:    " + hash);
    const std::string stored = engine::Prefs::GetString(package);
    engine::Log("playerPrefs :" + stored + "     hashKey:   " + hash);
    if (!IsActive(entry)) {
      continue;
    }
    const std::string name = Text(entry, "gamename");
    std::string error;
    const std::optional<std::filesystem::path> path =
        RirozoveSDK::CachePath::For(folder, name + hash, kVideoExtension, error);
    if (!path) {
      engine::LogError("CrossPromo: entry {} is not cached: {}", i, error);
      continue;
    }
    _playstore_url.push_back(package);
    _filePaths.push_back(path->string());
    _gameNames.push_back(name);
    // A stored hash records a finished download of this version. PlayQueuen blanks it when it
    // finds the file gone, which makes the next build fetch the clip again.
    if (stored == hash) {
      continue;
    }
    // The hash is saved only after a successful transfer, so an interrupted one is repeated on a
    // later start. PlayQueuen is called again because StartUp's own call may have found no file
    // yet. Capturing this works because the callback runs in a routine of this component.
    StartCoroutine(DownloadVideo(_vidoList[i], path->string(), [this, package, hash] {
      engine::Log("hash: " + hash);
      engine::Prefs::SetString(package, hash);
      PlayQueuen();
    }));
  }
  listsBuilt_ = true;
}

void CrossPromo::PlayQueuen() {
  if (_filePaths.empty()) {
    return;
  }
  const int count = static_cast<int>(_filePaths.size());
  // The upper bound is exclusive: with 3 files the index is 0, 1 or 2.
  ClickNumCount::clicknum_3 = engine::Random::Range(0, count);
  const int index = ClickNumCount::clicknum_3;
  std::error_code ec;
  if (!std::filesystem::exists(_filePaths[index], ec)) {
    // The next start downloads it again.
    engine::Prefs::SetString(_playstore_url[index], "");
    return;
  }
  // Cleared at the end, once the listeners are on the player, so calls from later downloads do not
  // add them twice. The early returns leave it set, and a later call can still start playback.
  if (!once) {
    return;
  }
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr) {
    return;
  }
  // The listeners go on before LoadVideo, so that nothing raised while the clip is being prepared
  // is missed.
  player->loopPointReached.AddListener([this](engine::VideoPlayer&) { OnLoopPointReached(); });
  player->errorReceived.AddListener(
      [this](engine::VideoPlayer&, const std::string&) { OnErrorReceived(); });
  player->prepareCompleted.AddListener([this](engine::VideoPlayer&) { Show(); });
  LoadVideo(index);
  once = false;
}

// Only prepares the clip; OnPrepared starts playback when the player is ready. A player with no
// address, or one already prepared or playing, is left alone.
void CrossPromo::Play() {
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr || player->url.empty() || player->isPlaying() || player->isPrepared()) {
    return;
  }
  player->Prepare();
}

void CrossPromo::OnImpression() {
  if (_currentCrossPromoAsset) {
    _currentCrossPromoAsset->OnImpression();
  }
}

void CrossPromo::Show() {
  if (!corssBox) {
    return;
  }
  // Two animations at once would both write the scale each frame, so the running one is stopped
  // first.
  if (animation_) {
    StopCoroutine(animation_);
  }
  // Starts from the current scale to avoid a jump: interrupting Hide at 0.5 grows the box from 0.5
  // to 1. A box already at 1 stays as it is, which matters because each prepared clip calls Show.
  animation_ =
      StartCoroutine(Animate(kShowHideSeconds, corssBox->transform().localScale().x, 1.0f));
}

void CrossPromo::Hide() {
  if (!corssBox) {
    return;
  }
  if (animation_) {
    StopCoroutine(animation_);
  }
  animation_ =
      StartCoroutine(Animate(kShowHideSeconds, corssBox->transform().localScale().x, 0.0f));
}

void CrossPromo::OnClickEvent() {
  engine::Log("Open URL______{}______{}", _vidoList.size(), _filePaths.size());
  const int index = ClickNumCount::clicknum_3;
  // The index lives outside this component and a click can come before the lists are built, so it
  // is checked against the list it is about to read.
  if (index < 0 || index >= static_cast<int>(_playstore_url.size())) {
    engine::Log("CrossPromo: a click with nothing to open (entry {} of {})", index,
                _playstore_url.size());
    return;
  }
  _currentCrossPromoAsset.emplace();
  _currentCrossPromoAsset->appId = _playstore_url[index];
  const std::string appId = _currentCrossPromoAsset->appId;
  // From now on OnLoopPointReached sends no more impressions for this package.
  engine::Prefs::SetInt(appId + std::string(ConfigCommon::firstClickSuffix), 1);
  // One store page a click: JumpShop opens it once.
  RirozoveSDK::HttpHelper::Instance().JumpShop(appId);
  const std::string token = ClickToken(appId);
  engine::LogError("CrossMap:" + token);
  AdJustHelper::Instance().SendAdjustEvent(token);
}

// The index is not checked here, so callers must pass one that is valid for _filePaths and
// _gameNames.
void CrossPromo::LoadVideo(int index) {
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr) {
    return;
  }
  player->url = _filePaths[index];
  player->Prepare();
  player->Play();
  if (engine::Text* name = _gameName.Get()) {
    name->text = _gameNames[index];
  }
}

// Steps to the next clip and wraps: with 3 files, 2 becomes 3 and then 0.
void CrossPromo::AdvanceIndex() {
  ++ClickNumCount::clicknum_3;
  if (ClickNumCount::clicknum_3 >= static_cast<int>(_filePaths.size())) {
    ClickNumCount::clicknum_3 = 0;
  }
}

void CrossPromo::OnLoopPointReached() {
  const int index = ClickNumCount::clicknum_3;
  if (index >= 0 && index < static_cast<int>(_playstore_url.size())) {
    const std::string& package = _playstore_url[index];
    // An impression is sent when a clip reaches its end, not when it starts, and repeats on later
    // loops until a click sets the flag to 1.
    if (engine::Prefs::GetInt(package + std::string(ConfigCommon::firstClickSuffix)) == 0) {
      engine::Log("impression: " + package);
      const std::string token = ImpressionToken(package);
      AdJustHelper::Instance().SendAdjustEvent(token);
      engine::Log("impression sent: " + token);
    }
  }
  engine::Log("in LOOP");
  AdvanceIndex();
  engine::VideoPlayer* player = _videoPlayer.Get();
  const int next = ClickNumCount::clicknum_3;
  // With a single file the next address equals the current one, so the clip is not loaded again.
  if (player != nullptr && player->url != _filePaths[next]) {
    LoadVideo(next);
  }
}

// The box shrinks while the next clip loads. That clip's prepareCompleted calls Show, which brings
// the box back.
void CrossPromo::OnErrorReceived() {
  Hide();
  StartCoroutine(NextVideo(true));
}

engine::Routine CrossPromo::NextVideo(bool waitFrame) {
  AdvanceIndex();
  const int next = ClickNumCount::clicknum_3;
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr || player->url == _filePaths[next]) {
    co_return;
  }
  player->url = _filePaths[next];
  if (waitFrame) {
    co_await engine::NextFrame{};
  }
  // Fetched again because the player may have been destroyed during the frame's wait.
  if ((player = _videoPlayer.Get()) == nullptr) {
    co_return;
  }
  player->Prepare();
  player->Play();
  if (engine::Text* name = _gameName.Get()) {
    name->text = _gameNames[next];
  }
}

void CrossPromo::OnPrepared() {
  engine::VideoPlayer* player = _videoPlayer.Get();
  if (player == nullptr) {
    return;
  }
  // Zero means no listener is registered. The test keeps it to one at a time, even if several
  // clips are prepared before a frame arrives.
  if (frameListener_ == 0) {
    frameListener_ = player->frameReady.AddListener(
        [this](engine::VideoPlayer&, std::int64_t frame) { OnFrameReady(frame); });
  }
  player->Play();
}

void CrossPromo::OnFrameReady(std::int64_t frame) {
  if (frame < 0) {
    return;
  }
  OnImpression();
  if (engine::VideoPlayer* player = _videoPlayer.Get()) {
    // The listener removes itself at the first valid frame, so OnImpression is called once per
    // registration rather than once per frame. OnPrepared registers it again for the next clip.
    player->frameReady.RemoveListener(frameListener_);
  }
  frameListener_ = 0;
}

// Moves the scale linearly over duration seconds. From 0 to 1 in 0.4 s, t = 0.1 gives 0.25; a last
// frame that overshoots to t = 0.45 is clamped to 1. A duration of zero or less skips the loop,
// and with it the division, and goes straight to the final scale.
engine::Routine CrossPromo::Animate(float duration, float from, float to) {
  float t = 0.0f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    co_await engine::NextFrame{};
    SetBoxScale(from + (to - from) * std::clamp(t / duration, 0.0f, 1.0f));
  }
  SetBoxScale(to);
}

void CrossPromo::SetBoxScale(float scale) {
  // Checked at each step, because the box may be destroyed while the animation is still running.
  if (engine::GameObject* box = corssBox.Get()) {
    box->transform().SetLocalScale({scale, scale, scale});
  }
}

std::string CrossPromo::ImpressionToken(const std::string& package) const {
  const Json* entry = MapEntry(shared_->crossMap, package);
  // A row that is a plain string holds just a click token, so Text finds no object in it and the
  // impression token is "".
  return entry != nullptr ? Text(*entry, "impression") : std::string();
}

std::string CrossPromo::ClickToken(const std::string& package) const {
  const Json* entry = MapEntry(shared_->crossMap, package);
  if (entry == nullptr) {
    return {};
  }
  // A row is either the click token itself or an object with "impression" and "click".
  return entry->is_string() ? entry->get<std::string>() : Text(*entry, "click");
}

}  // namespace LarkmoorSDK
