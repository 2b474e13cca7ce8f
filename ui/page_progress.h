#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

/// The level selector's bar of won levels on the page shown ("7/10").
class PageProgress final : public engine::Component {
 public:
  /// Levels on a page, the bar's full count.
  static constexpr int kPageSize = 10;

  /// The count text.
  engine::Ref<engine::Text> progress;
  /// The bar, an image whose fill amount shows the count.
  engine::Ref<engine::Image> slider;

  /// Shows num won levels of the page's kPageSize.
  void RefreshProgress(int num);
};
