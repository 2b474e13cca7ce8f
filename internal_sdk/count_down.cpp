#include "internal_sdk/count_down.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace RirozoveSDK {

namespace {

constexpr float kStepSeconds = 1.0f;

}  // namespace

DG_REGISTER_COMPONENT(CountDown, "CountDown") {
  type.Field("text", &CountDown::text).Field("max", &CountDown::max);
}

void CountDown::Awake() {
  if (!text) {
    text = GetComponent<engine::Text>();
  }
}

void CountDown::SetMax(double value) {
  // + 0.0 turns the -0 that ceil gives for (-1, 0) into 0.
  max = std::isfinite(value) ? std::ceil(value) + 0.0 : 0.0;
}

void CountDown::StartTiming() {
  if (text) {
    text->gameObject().SetActive(true);
  }
  StopAllCoroutines();
  StartCoroutine(Timer());
}

void CountDown::CancelTiming() {
  if (text) {
    text->gameObject().SetActive(false);
  }
  ShowMax();
  StopAllCoroutines();
}

engine::Routine CountDown::Timer() {
  ShowMax();
  // Ends at 0 or below, so a zero or negative length still reaches its end actions.
  while (max > 0.0) {
    co_await engine::WaitForSeconds{kStepSeconds};
    SetMax(max - 1.0);
    ShowMax();
  }
  endCallBack.Invoke();
  temEndCallBack.Invoke();
  if (text) {
    text->text.clear();
  }
}

void CountDown::ShowMax() {
  if (text) {
    text->text = fmt::format("{}", max);
  }
}

}  // namespace RirozoveSDK
