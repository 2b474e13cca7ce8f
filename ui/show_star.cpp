/*
 * Turns a star count into active flags on three objects, with Show picking the method for the
 * count.
 */
#include "ui/show_star.h"

#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& star, bool shown) {
  // An unassigned star is skipped, so a row with fewer than three objects still works.
  if (star) {
    star->SetActive(shown);
  }
}

}  // namespace

DG_REGISTER_COMPONENT(ShowStar, "ShowStar") {
  type.Field("starOne", &ShowStar::starOne)
      .Field("starTwo", &ShowStar::starTwo)
      .Field("starThree", &ShowStar::starThree);
}

void ShowStar::Show(int num) {
  switch (num) {
    case 1:
      ShowOne();
      break;
    case 2:
      ShowTwo();
      break;
    case 3:
      ShowThree();
      break;
    default:
      NotShow();
      break;
  }
}

void ShowStar::ShowOne() {
  SetShown(starOne, true);
}

void ShowStar::ShowTwo() {
  // starThree keeps its state: Show(2) straight after Show(3) still leaves three stars lit.
  SetShown(starOne, true);
  SetShown(starTwo, true);
}

void ShowStar::ShowThree() {
  SetShown(starOne, true);
  SetShown(starTwo, true);
  SetShown(starThree, true);
}

void ShowStar::NotShow() {
  SetShown(starOne, false);
  SetShown(starTwo, false);
  SetShown(starThree, false);
}
