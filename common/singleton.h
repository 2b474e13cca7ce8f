#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Assets::Scripts::Common {

/// Base of a plain process-wide object, created on first use and kept for the rest of the
/// run: `class ConfigManager : public Singleton<ConfigManager>`. T needs a parameterless
/// constructor; it may be private if T befriends Singleton<T>.
template <typename T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  /// The single T, made on the first call. Any thread may ask; exactly one T is made, and
  /// reading it once made takes no lock.
  static T& Instance();

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  static inline std::mutex objLock;
  static inline std::atomic<T*> instance{nullptr};
  static inline std::unique_ptr<T> owner;  // holds *instance until the process ends
};

template <typename T>
T& Singleton<T>::Instance() {
  if (T* existing = instance.load(std::memory_order_acquire)) {
    return *existing;
  }
  std::lock_guard<std::mutex> lock(objLock);
  if (T* existing = instance.load(std::memory_order_relaxed)) {
    return *existing;  // another thread made it while this one waited
  }
  owner.reset(new T());  // not make_unique: T's constructor may be private to Singleton<T>
  instance.store(owner.get(), std::memory_order_release);
  return *owner;
}

}  // namespace Assets::Scripts::Common
