#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/singleton.h"
#include "engine/tasks/tasks.h"

namespace RirozoveSDK {

/// The place kept for fetching objects straight from the maker's object storage by access
/// key. No client is built in: it performs no transfer and yields no data. Its four
/// connection settings are build settings ("oss.accessKeyId", "oss.accessKeySecret",
/// "oss.endPoint", "oss.bucket"), empty by default, and are never logged.
class OssHelper : public Assets::Scripts::Common::Singleton<OssHelper> {
 public:
  /// The access key identifier.
  std::string accesssKeyId() const;
  /// The access key secret.
  std::string accessKeySecrest() const;
  /// The storage service endpoint.
  std::string endPoint() const;
  /// The bucket name.
  std::string bucket() const;

  /// Does nothing: there is no client to set up.
  void Init();
  /// Looks at the local file (its length is where a resumed fetch would start when it exists
  /// and isOverWrite is false) and completes with no data (nullopt, not an empty array).
  /// When the file's details cannot be read, logs "Get object failed. " with the reason.
  engine::Tasks::Awaitable<std::optional<std::vector<std::uint8_t>>> GetOssObject(
      std::string localPath, bool isOverWrite);

 private:
  friend class Assets::Scripts::Common::Singleton<OssHelper>;
  OssHelper() = default;
};

}  // namespace RirozoveSDK
