#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

/// Sizes a UI strip to the banner ad's footprint; the strip survives scene loads.
class Banner final : public engine::Component {
 public:
  /// The strip: the RectTransform of this object, taken on the first frame.
  engine::Ref<engine::RectTransform> banner;

  /// Width: screen width + 640; height: screen width / 6.4, cut to a whole number, + 25.
  void adjustBannerSize();

  void Start() override;
};
