#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

/// One kind of level prop: every active object with the kind's tag, held still while the
/// player draws and set in motion when play starts. Added by PropManager.
class Prop : public engine::Component {
 public:
  /// Tag of the objects of this kind; set by each kind at creation.
  std::string propTag;
  /// The objects of this kind, in the order they were found.
  std::vector<engine::Ref<engine::GameObject>> propList;

  /// How many objects were found.
  int propCount() const { return propCount_; }
  /// Finds every active object tagged propTag and appends it to propList.
  void CollectProp();
  /// Sets every object of the kind in motion; called when play starts.
  virtual void SetWhenGamePlaying() = 0;

  void Start() override;

 protected:
  Prop() = default;

 private:
  int propCount_ = 0;
};
