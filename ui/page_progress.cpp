/*
 * Shows a won count as text and as a bar fraction, so 3 gives "3/10" and a fill of 0.3; either
 * part may be unset.
 */
#include "ui/page_progress.h"

#include <fmt/format.h>

#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(PageProgress, "PageProgress") {
  type.Field("progress", &PageProgress::progress).Field("slider", &PageProgress::slider);
}

void PageProgress::RefreshProgress(int num) {
  if (progress) {
    progress->text = fmt::format("{}/{}", num, kPageSize);
  }
  if (slider) {
    slider->fillAmount = static_cast<float>(num) / static_cast<float>(kPageSize);
  }
}
