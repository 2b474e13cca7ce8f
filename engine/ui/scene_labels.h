#pragma once

#include "engine/scene/type_registry.h"

namespace engine {

/// What of a scene's objects (its "objects" list) lays out and draws the labels it shows as
/// it loads: the objects active in the file that hold a label or hold one below them, with
/// only their layout and label components. Everything below the roots comes inactive, so a
/// canvas built from it shows nothing and the UI draws its labels ahead as a hidden page's.
/// Objects that are not a list of objects give an empty list.
Json ShownLabelsOf(const Json& objects);

}  // namespace engine
