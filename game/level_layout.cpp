/*
 * Turns the lines of a level's layout into game objects in two stages. While a level file is read,
 * the codec's Read checks each line and loads its physics material or prefab, throwing
 * SerializationError on a bad one. On Awake, each stored line goes to BuildScenery or PlacePrefab,
 * chosen by whether it holds a prefab. The build stage does not repeat the checks and relies on
 * those made while reading.
 */
#include "game/level_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/field_codecs.h"
#include "engine/scene/prefab.h"
#include "game/bee_cellular.h"
#include "game/piece_look.h"
#include "game/target.h"

DG_REGISTER_COMPONENT(LevelLayout, "LevelLayout") {
  // A property with its own getter, because what is read out depends on built(): the stored list
  // before, an empty one after. The pieces member itself keeps its lines.
  type.Property<std::vector<LayoutLine>>(
      "pieces",
      [](const LevelLayout& layout) {
        return layout.built() ? std::vector<LayoutLine>() : layout.pieces;
      },
      [](LevelLayout& layout, const std::vector<LayoutLine>& lines) { layout.pieces = lines; });
}

namespace {

using engine::Json;
using engine::SerializationError;

struct SceneryKind {
  std::string_view piece;
  PieceKind kind;
};

// Names listed here win over prefabs of the same name; a piece name not listed is looked up as a
// prefab file.
constexpr std::array<SceneryKind, 4> kSceneryKinds = {{{"block", PieceKind::kBlock},
                                                       {"wall", PieceKind::kWall},
                                                       {"platform", PieceKind::kPlatform},
                                                       {"target", PieceKind::kTarget}}};

// Physics material file of each material name, in the order of LevelLayout::kMaterials.
constexpr std::array<std::string_view, 4> kMaterialFiles = {
    "materials/green_obstacle.json", "materials/green_obstacle.json",
    "materials/yellow_obstacle.json", "materials/ice.json"};
// Checks just the count. The order must be kept by hand, because ReadScenery uses a name's index
// as the file's index: "wood" is at 2, so it gets yellow_obstacle.json.
static_assert(std::size(LevelLayout::kMaterials) == kMaterialFiles.size(),
              "every material name needs its physics material file");

// Keys of a line besides its piece name.
constexpr std::array<std::string_view, 8> kOptionKeys = {"at",       "rotation", "size", "points",
                                                         "material", "scale",    "bees", "every"};

constexpr const char* kPrefabFolder = "prefabs/";
constexpr const char* kHivePiece = "hive";
constexpr const char* kObstacleLayer = "Obstacle";
constexpr const char* kTargetLayer = "Actor";
constexpr const char* kTargetTag = "Character";

bool IsOption(std::string_view key) {
  // A key missing from kOptionKeys counts as a piece name, so a new option must be added there or
  // the lines using it are refused.
  return std::find(kOptionKeys.begin(), kOptionKeys.end(), key) != kOptionKeys.end();
}

const SceneryKind* FindScenery(std::string_view piece) {
  for (const SceneryKind& s : kSceneryKinds) {
    if (s.piece == piece) {
      return &s;
    }
  }
  return nullptr;
}

// A prefab name is a plain file name: no folder can be reached through it.
bool IsPlainName(std::string_view name) {
  // all_of is true for an empty range, so the empty name needs its own test.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string PieceNameOf(const Json& v) {
  std::string piece;
  for (const auto& item : v.items()) {
    if (IsOption(item.key())) {
      continue;
    }
    // A misspelt option ends up here too: in {"block": "Ground", "siez": [2, 1]} both keys look
    // like piece names, and the line is refused.
    if (!piece.empty()) {
      throw SerializationError("two piece names, '" + piece + "' and '" + item.key() +
                               "': a line places one piece");
    }
    piece = item.key();
  }
  if (piece.empty()) {
    throw SerializationError(
        "a layout line needs a piece name (block, wall, platform, target or a prefab such as "
        "dog) with the object's name");
  }
  return piece;
}

void Refuse(const Json& v, std::string_view key, std::string_view why) {
  if (v.contains(key)) {
    throw SerializationError("'" + std::string(key) + "' " + std::string(why));
  }
}

float ReadExtent(const Json& value) {
  const float x = engine::ReadNumber(value);
  // Written as a negated <= so that NaN, for which <= is false, is refused along with values
  // beyond 100 in either direction.
  if (!(std::abs(x) <= LevelLayout::kMaxPieceExtent)) {
    engine::ThrowExpected("a coordinate within 100 units", value);
  }
  return x;
}

engine::Vector2 ReadPoint(const Json& value) {
  if (!value.is_array() || value.size() != 2) {
    engine::ThrowExpected("[x, y]", value);
  }
  return {ReadExtent(value[0]), ReadExtent(value[1])};
}

PieceShape ReadShape(const Json& v, PieceKind kind) {
  const bool hasSize = v.contains("size");
  // Equal means both or neither is present; exactly one is allowed.
  if (hasSize == v.contains("points")) {
    throw SerializationError("a scenery line needs either \"size\" [w, h] or \"points\"");
  }
  if (hasSize) {
    const engine::Vector2 size = ReadPoint(v["size"]);
    // A zero side must not pass: IsRectangle() tells the two forms apart by size alone, and zero
    // size marks a polygon.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
      engine::ThrowExpected("a size [w, h] above zero", v["size"]);
    }
    return PieceShape::Rectangle(kind, size);
  }
  const Json& list = v["points"];
  if (!list.is_array() || list.size() < 3 || list.size() > LevelLayout::kMaxPolygonPoints) {
    engine::ThrowExpected("a list of 3 to 64 points", list);
  }
  PieceShape shape{kind, {}, {}};
  for (const Json& p : list) {
    shape.points.push_back(ReadPoint(p));
  }
  return shape;
}

void ReadScenery(const Json& v, const SceneryKind& scenery, LayoutLine& out,
                 engine::ReadContext& ctx) {
  for (const char* key : {"scale", "bees", "every"}) {
    Refuse(v, key, "is not for scenery");
  }
  out.shape = ReadShape(v, scenery.kind);
  if (scenery.kind == PieceKind::kTarget) {
    Refuse(v, "material", "is not for a target band");
    // Leaves material empty and physicsMaterial null; BuildScenery sets no physics material on a
    // band.
    return;
  }
  if (!v.contains("material")) {
    throw SerializationError("scenery '" + out.name + "' needs a \"material\"");
  }
  engine::FieldCodec<std::string>::Read(v["material"], out.material, ctx);
  const auto* it =
      std::find_if(std::begin(LevelLayout::kMaterials), std::end(LevelLayout::kMaterials),
                   [&](const char* m) { return out.material == m; });
  if (it == std::end(LevelLayout::kMaterials)) {
    throw SerializationError("unknown material '" + out.material + "' (grass, stone, wood or ice)");
  }
  const std::string_view file = kMaterialFiles[it - std::begin(LevelLayout::kMaterials)];
  // Loaded while reading, so a material file that cannot be loaded refuses the level instead of
  // surfacing when the object is built.
  out.physicsMaterial = engine::CurrentAssets().Load<engine::PhysicsMaterial2D>(file);
  if (!out.physicsMaterial) {
    throw SerializationError("cannot load material '" + std::string(file) + "'");
  }
}

void ReadPrefabPiece(const Json& v, LayoutLine& out) {
  for (const char* key : {"size", "points", "material"}) {
    Refuse(v, key, "is for scenery, not a prefab piece");
  }
  if (!IsPlainName(out.piece)) {
    throw SerializationError("unknown piece '" + out.piece + "'");
  }
  out.prefab = engine::CurrentAssets().Load<engine::Prefab>(kPrefabFolder + out.piece + ".json");
  // Throwing here also keeps IsScenery() right: it is true whenever prefab is null, so a line with
  // a failed load would be built as scenery.
  if (!out.prefab) {
    throw SerializationError("unknown piece '" + out.piece +
                             "': not block, wall, platform, target or a prefab in prefabs/");
  }
  if (v.contains("scale")) {
    const Json& s = v["scale"];
    // A single number scales both axes: 2 becomes (2, 2).
    out.scale = s.is_number() ? engine::Vector2{ReadExtent(s), ReadExtent(s)} : ReadPoint(s);
    if (!(out.scale.x > 0.0f && out.scale.y > 0.0f)) {
      engine::ThrowExpected("a scale above zero", s);
    }
  }
  // The two hive options are tied to the piece name "hive" itself, not to what the prefab
  // contains.
  if (out.piece != kHivePiece) {
    Refuse(v, "bees", "is for a hive");
    Refuse(v, "every", "is for a hive");
    return;
  }
  if (v.contains("bees")) {
    out.bees = engine::ReadWholeNumber<int>(v["bees"], "a bee count (whole number)");
    if (*out.bees < 0) {
      engine::ThrowExpected("a bee count of 0 or more", v["bees"]);
    }
  }
  if (v.contains("every")) {
    out.every = engine::ReadNumber(v["every"]);
    // Unlike the bee count, the interval may not be zero. It shares the upper limit of 100 with
    // coordinates, and the negated test refuses NaN.
    if (!(*out.every > 0.0f && *out.every <= LevelLayout::kMaxPieceExtent)) {
      engine::ThrowExpected("an interval in seconds above zero", v["every"]);
    }
  }
}

Json WritePoint(engine::Vector2 p) {
  return Json::array({p.x, p.y});
}

}  // namespace

void engine::FieldCodec<LayoutLine>::Read(const Json& v, LayoutLine& out, ReadContext& ctx) {
  if (!v.is_object()) {
    ThrowExpected("a layout line {\"block\": \"Name\", ...}", v);
  }
  // Reset first: options the line leaves out are not written below, so values from an earlier use
  // of out would stay.
  out = LayoutLine{};
  out.piece = PieceNameOf(v);
  FieldCodec<std::string>::Read(v[out.piece], out.name, ctx);
  if (v.contains("at")) {
    out.at = ReadPoint(v["at"]);
  }
  if (v.contains("rotation")) {
    out.rotation = ReadNumber(v["rotation"]);
  }
  if (const SceneryKind* scenery = FindScenery(out.piece)) {
    ReadScenery(v, *scenery, out, ctx);
  } else {
    ReadPrefabPiece(v, out);
  }
}

// Writes the form Read accepts: rotation when it differs from its default of zero, bees and every
// when set, and either size or points, since Read refuses both together.
Json engine::FieldCodec<LayoutLine>::Write(const LayoutLine& v, WriteContext&) {
  Json out{{v.piece, v.name}, {"at", WritePoint(v.at)}};
  if (v.rotation != 0.0f) {
    out["rotation"] = v.rotation;
  }
  if (!v.IsScenery()) {
    out["scale"] = WritePoint(v.scale);
    if (v.bees) {
      out["bees"] = *v.bees;
    }
    if (v.every) {
      out["every"] = *v.every;
    }
    return out;
  }
  if (v.shape.IsRectangle()) {
    out["size"] = WritePoint(v.shape.size);
  } else {
    Json points = Json::array();
    for (const Vector2 p : v.shape.points) {
      points.push_back(WritePoint(p));
    }
    out["points"] = std::move(points);
  }
  // Empty for a target band, where Read refuses the key.
  if (!v.material.empty()) {
    out["material"] = v.material;
  }
  return out;
}

const engine::FieldOps& engine::FieldOpsOf<LayoutLine>::Get() {
  return engine::CodecFieldOps<LayoutLine>();
}

void LevelLayout::Awake() {
  if (built_) {
    return;
  }
  // Set before the loop, so a further Awake returns early rather than adding a second set of
  // children.
  built_ = true;
  for (const LayoutLine& line : pieces) {
    if (line.IsScenery()) {
      BuildScenery(line);
    } else {
      PlacePrefab(line);
    }
  }
}

void LevelLayout::BuildScenery(const LayoutLine& line) {
  engine::Engine& host = engine();
  // Built whole before it wakes, so the collider makes its shapes once, at their size.
  host.BeginConstruction();
  engine::GameObject& object = host.CreateGameObject(line.name);
  object.transform().SetParent(&transform(), false);
  object.transform().SetLocalPosition({line.at.x, line.at.y, 0.0f});
  object.transform().SetLocalRotation(line.rotation);
  // A target band differs from solid scenery in its layer, tag, trigger collider and Target
  // component, and it takes no physics material.
  const bool target = line.shape.kind == PieceKind::kTarget;
  object.SetLayer(host.tags().NameToLayer(target ? kTargetLayer : kObstacleLayer));
  if (target) {
    object.SetTag(kTargetTag);
  }
  AddPieceLook(object, line.shape, line.material);
  engine::Collider2D* collider = nullptr;
  if (line.shape.IsRectangle()) {
    auto& box = object.AddComponent<engine::BoxCollider2D>();
    box.SetSize(line.shape.size);
    collider = &box;
  } else {
    auto& polygon = object.AddComponent<engine::PolygonCollider2D>();
    polygon.SetPath(line.shape.points);
    collider = &polygon;
  }
  if (target) {
    collider->SetIsTrigger(true);
    object.AddComponent<Target>();
  } else {
    collider->SetSharedMaterial(line.physicsMaterial);
  }
  host.EndConstruction({&object});
}

void LevelLayout::PlacePrefab(const LayoutLine& line) {
  engine::Engine& host = engine();
  host.BeginConstruction();
  engine::GameObject& place = host.CreateGameObject(line.name);
  place.transform().SetParent(&transform(), false);
  place.transform().SetLocalPosition({line.at.x, line.at.y, 0.0f});
  place.transform().SetLocalRotation(line.rotation);
  place.transform().SetLocalScale({line.scale.x, line.scale.y, 1.0f});
  // The place object is finished before the prefab goes under it, so the prefab joins a parent
  // that already has its position, rotation and scale. A scale of [0.78, 1] narrows it to 78%
  // along the place's x axis.
  host.EndConstruction({&place});
  engine::GameObject* placed = engine::Instantiate(*line.prefab, &place.transform());
  if (placed == nullptr) {
    // Logged, not thrown: the empty place object stays, and Awake goes on with the next line.
    engine::LogError("LevelLayout '{}': the piece '{}' could not be placed", line.name, line.piece);
    return;
  }
  if (!line.bees && !line.every) {
    return;
  }
  BeeCellular* hive = placed->GetComponentInChildren<BeeCellular>(true);
  if (hive == nullptr) {
    engine::LogError("LevelLayout '{}': the piece '{}' has no hive to set", line.name, line.piece);
    return;
  }
  // Before the hive's first frame, which draws its first interval from genDelay.
  hive->beeTotalInCell = line.bees.value_or(hive->beeTotalInCell);
  // value_or keeps the prefab's own value for an option the line leaves out: "bees": 5 alone
  // changes the count and not genDelay.
  hive->genDelay = line.every.value_or(hive->genDelay);
}
