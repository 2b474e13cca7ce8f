/*
 * Keeps its object across scene loads and, at start, sizes that object's RectTransform from the
 * screen width alone.
 */
#include "ads/banner.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr float kExtraWidth = 640.0f;
constexpr float kWidthPerHeight = 6.4f;
constexpr float kExtraHeight = 25.0f;

}  // namespace

DG_REGISTER_COMPONENT(Banner, "Banner") {}

void Banner::Start() {
  engine::DontDestroyOnLoad(gameObject());
  banner = GetComponent<engine::RectTransform>();
  adjustBannerSize();
}

void Banner::adjustBannerSize() {
  if (!banner) {
    return;
  }
  const float width = static_cast<float>(engine::Engine::Current().screen().width);
  // A 1080 wide screen gives 1720 by 193: 168.75 is cut to 168 before the 25 is added.
  banner->sizeDelta = {width + kExtraWidth, std::trunc(width / kWidthPerHeight) + kExtraHeight};
}
