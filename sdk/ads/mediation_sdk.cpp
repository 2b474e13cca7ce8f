/*
 * Keeps the process's one shared SDK in a mutex-guarded slot and turns error codes into text.
 * Callers get a shared_ptr, so an SDK they still hold outlives its replacement in the slot.
 */
#include "sdk/ads/mediation_sdk.h"

#include "engine/storage/data_folder.h"
#include "sdk/ads/simulated_ad_network.h"

namespace sdk {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<MediationSdk> sdk;
};

// A function-local static is built on the first call, even when threads race for it.
Installed& Slot() {
  static Installed slot;
  return slot;
}

}  // namespace

const char* ToText(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::Unspecified:
      return "Unspecified";
    case AdErrorCode::NoFill:
      return "NoFill";
    case AdErrorCode::NetworkError:
      return "NetworkError";
    case AdErrorCode::NetworkTimeout:
      return "NetworkTimeout";
    case AdErrorCode::AdDisplayFailed:
      return "AdDisplayFailed";
  }
  return "Unspecified";
}

std::shared_ptr<MediationSdk> Mediation::Current() {
  Installed& slot = Slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.sdk) {
    // Made while the lock is held, so two first callers get the same network.
    slot.sdk = std::make_shared<SimulatedAdNetwork>(
        AdNetworkSettings::Load(engine::DataFolder::Path() / AdNetworkSettings::kFileName));
  }
  return slot.sdk;
}

void Mediation::Install(std::shared_ptr<MediationSdk> sdk) {
  Installed& slot = Slot();
  std::shared_ptr<MediationSdk> old;
  {
    std::lock_guard lock(slot.mutex);
    old = std::exchange(slot.sdk, std::move(sdk));
  }
  // old goes here, outside the lock: its worker is joined on the way out.
}

}  // namespace sdk
