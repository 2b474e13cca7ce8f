// Feeds arbitrary bytes to the save file's decoder and the strict record reader. Nothing may
// crash or trip a sanitizer, and whatever is accepted must be exactly what the writer makes
// of it, so a record that loads can never be written back differently.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "save/save_file.h"
#include "save/user_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  const std::optional<std::string> text = SaveFile::Decode(bytes, error);
  // The bare JSON is tried too: it is what the strict reader sees inside a container.
  const std::string raw(reinterpret_cast<const char*>(data), size);
  RecordLimits limits;
  limits.levels = 12;
  limits.skins = 9;
  for (const std::string* candidate : {text ? &*text : nullptr, &raw}) {
    if (candidate == nullptr) {
      continue;
    }
    const std::optional<UserData> record = UserData::FromJson(*candidate, limits, error);
    if (record && record->ToJson() != *candidate) {
      __builtin_trap();  // accepted a text the writer would not have written
    }
    if (record && SaveFile::Decode(SaveFile::Encode(*candidate), error) != *candidate) {
      __builtin_trap();  // the container does not give back what it was given
    }
  }
  return 0;
}
