#include "internal_sdk/oss_helper.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/build_settings.h"

namespace RirozoveSDK {

namespace {

// Find, not Get: empty settings are the normal case and need no warning.
std::string Setting(const char* key) {
  return engine::BuildSettings::Current().Find(key).value_or(std::string());
}

}  // namespace

std::string OssHelper::accesssKeyId() const {
  return Setting("oss.accessKeyId");
}

std::string OssHelper::accessKeySecrest() const {
  return Setting("oss.accessKeySecret");
}

std::string OssHelper::endPoint() const {
  return Setting("oss.endPoint");
}

std::string OssHelper::bucket() const {
  return Setting("oss.bucket");
}

void OssHelper::Init() {}

engine::Tasks::Awaitable<std::optional<std::vector<std::uint8_t>>> OssHelper::GetOssObject(
    std::string localPath, bool isOverWrite) {
  const std::string failure = co_await engine::Tasks::RunOnWorker([&localPath, isOverWrite] {
    std::error_code error;
    if (!std::filesystem::exists(localPath, error) || isOverWrite) {
      return error ? error.message() : std::string();
    }
    const std::uintmax_t startPosition = std::filesystem::file_size(localPath, error);
    (void)startPosition;  // where a resumed fetch would start, once there is a client
    return error ? error.message() : std::string();
  });
  if (!failure.empty()) {
    engine::LogError("Get object failed. {}", failure);
  }
  co_return std::nullopt;
}

}  // namespace RirozoveSDK
