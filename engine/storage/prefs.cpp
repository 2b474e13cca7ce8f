/*
 * Forwards static calls to the PrefsStore owned by the running engine's PrefsSystem. Each call
 * looks the store up afresh through Store(), so no pointer outlives the engine it came from. When
 * the lookup fails, the call falls back to a default, false or no action, and a shared flag limits
 * the error log to one entry until it is reset.
 */
#include "engine/storage/prefs.h"

#include <atomic>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/prefs_system.h"

namespace engine {
namespace {

std::atomic<bool> gMissingStoreReported{false};

// The running engine's store; nullptr (logged once) when there is none.
PrefsStore* Store() {
  if (Engine::HasCurrent()) {
    if (auto* system = Engine::Current().GetSystem<PrefsSystem>()) {
      return &system->store();
    }
  }
  // exchange returns the previous value, so only the call that flips the flag logs.
  if (!gMissingStoreReported.exchange(true)) {
    LogError("Prefs used without a settings store: add a PrefsSystem to the engine");
  }
  return nullptr;
}

}  // namespace

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  PrefsStore* store = Store();
  return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  PrefsStore* store = Store();
  return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  PrefsStore* store = Store();
  return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
  if (PrefsStore* store = Store()) {
    store->SetInt(key, value);
  }
}

void Prefs::SetFloat(std::string_view key, float value) {
  if (PrefsStore* store = Store()) {
    store->SetFloat(key, value);
  }
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  if (PrefsStore* store = Store()) {
    store->SetString(key, value);
  }
}

bool Prefs::HasKey(std::string_view key) {
  PrefsStore* store = Store();
  return store != nullptr && store->HasKey(key);
}

void Prefs::DeleteKey(std::string_view key) {
  if (PrefsStore* store = Store()) {
    store->DeleteKey(key);
  }
}

void Prefs::DeleteAll() {
  if (PrefsStore* store = Store()) {
    store->DeleteAll();
  }
}

// Flush's result is dropped: after a failed write the store keeps its changes pending, so a later
// flush tries them again.
void Prefs::Save() {
  if (PrefsStore* store = Store()) {
    store->Flush();
  }
}

// Private, with PrefsSystem as a friend, so ordinary callers cannot re-arm the error.
void Prefs::ResetMissingStoreReport() {
  gMissingStoreReported = false;
}

}  // namespace engine
