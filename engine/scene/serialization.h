#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/field_codecs.h"
#include "engine/scene/type_registry.h"

namespace engine {

// ---- object trees ----

/// Reads object trees from scene and prefab JSON and writes them back.
class ObjectSerializer {
 public:
  /// Starts a construction and builds objects in it with read (which reads them through ctx
  /// and returns the roots), then runs the fixups. On any failure, a codec's own too,
  /// everything it built is destroyed, the construction ended, and false returned with
  /// "<where>: <what>" in error: never half a tree. On success the construction stays open
  /// for the caller to end with EndConstruction(roots) when the objects may wake.
  static bool ConstructObjects(Engine& engine, ReadContext& ctx,
                               const std::function<std::vector<GameObject*>()>& read,
                               std::vector<GameObject*>& roots, std::string& error);
  /// Builds the objects of a list (scene roots) under construction; throws on errors.
  static std::vector<GameObject*> ReadObjects(Engine& engine, const Json& objects,
                                              ReadContext& ctx);
  static GameObject& ReadObject(Engine& engine, const Json& object, Transform* parent,
                                ReadContext& ctx);
  /// Writes an object with its components and children.
  static Json WriteObject(const GameObject& object, WriteContext& ctx);
  /// Gives ids to an object tree before writing it, so references inside it resolve.
  static void AssignIds(const GameObject& object, WriteContext& ctx);
};

// ---- registered fields and files ----

/// Reads every key of entry but the reserved ones into the registered fields of target, an
/// object of type; a key no field has is a SerializationError.
void ReadFields(const Json& entry, const TypeInfo& type, void* target, ReadContext& ctx,
                bool (*reserved)(const std::string& key));
/// Reads the fields of a data asset file into target; throws SerializationError.
void ReadDataAssetFields(const Json& doc, const TypeInfo& type, void* target, ReadContext& ctx);
/// Parses a JSON file; returns a discarded value and sets error when it cannot.
Json ReadJsonFile(const std::filesystem::path& path, std::string& error);

}  // namespace engine
