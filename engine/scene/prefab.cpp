/*
 * Turns a JSON object entry into a live object tree, taken either from a stored prefab or from a
 * live object that is first written to such an entry in memory. Both routes end in Build, which
 * constructs the tree, then names, parents and places it, and only then lets it wake. A prefab
 * that cannot be read is logged and gives nullptr.
 */
#include "engine/scene/prefab.h"

#include <cassert>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"

namespace engine {
namespace {

constexpr const char* kCloneSuffix = "(Clone)";

struct Pose {
  Vector3 position;
  float rotation = 0.0f;
};

// Builds one object tree under construction so Awake runs once everything is in place.
GameObject* Build(const Json& entry, ReadContext& ctx, const std::string& source, Transform* parent,
                  std::optional<Pose> pose) {
  Engine& engine = Engine::Current();
  std::vector<GameObject*> roots;
  std::string error;
  if (!ObjectSerializer::ConstructObjects(
          engine, ctx,
          [&] {
            return std::vector<GameObject*>{
                &ObjectSerializer::ReadObject(engine, entry, nullptr, ctx)};
          },
          roots, error)) {
    LogError("{}: {}", source, error);
    return nullptr;
  }
  // The construction is still open here, and roots holds exactly the one object the lambda read.
  GameObject* root = roots.front();
  root->SetName(root->name() + kCloneSuffix);
  if (parent != nullptr) {
    root->transform().SetParent(parent, false);
  }
  if (pose) {
    // Set after SetParent, so the pose holds in world space whatever the parent's own pose is.
    root->transform().SetPosition(pose->position);
    root->transform().SetRotation(pose->rotation);
  }
  engine.EndConstruction({root});
  return root;
}

GameObject& Clone(GameObject& original, Transform* parent, std::optional<Pose> pose) {
  if (!pose && parent == nullptr) {
    // The written entry holds only the local pose. An original at local (1, 0, 0) under a plain
    // parent at (10, 0, 0) would otherwise land at (1, 0, 0) in the root instead of (11, 0, 0).
    pose = Pose{original.transform().position(), original.transform().rotation()};
  }
  WriteContext writer(/*allowExternal=*/true);
  ObjectSerializer::AssignIds(original, writer);
  const Json entry = ObjectSerializer::WriteObject(original, writer);
  ReadContext reader;
  // Externals are collected while WriteObject runs, so they can be taken only after it; the reader
  // finds them by index.
  reader.SetExternals(writer.TakeExternals());
  reader.SetExternalAssets(writer.TakeExternalAssets());
  GameObject* clone = Build(entry, reader, "clone of '" + original.name() + "'", parent, pose);
  // A live object always writes a readable entry; failing here is an engine bug.
  assert(clone != nullptr && "a live object could not be cloned");
  return *clone;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::LoadFromFile(const std::filesystem::path& path,
                                             std::string& error) {
  Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object()) {
    error = "a prefab file needs a \"root\" object";
    return nullptr;
  }
  return FromJson(std::move(doc["root"]), path.string());
}

// Defined where Json is a complete type, which unique_ptr needs to delete it.
Prefab::~Prefab() = default;

std::shared_ptr<Prefab> Prefab::FromJson(Json root, std::string source) {
  auto prefab = std::make_shared<Prefab>();
  prefab->root_ = std::make_unique<Json>(std::move(root));
  prefab->source_ = std::move(source);
  return prefab;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  // A fresh context per call keeps the ids of one instance from resolving to objects of another.
  ReadContext ctx;
  return Build(prefab.root(), ctx, "prefab '" + prefab.source() + "'", parent, std::nullopt);
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotation, Transform* parent) {
  ReadContext ctx;
  return Build(prefab.root(), ctx, "prefab '" + prefab.source() + "'", parent,
               Pose{position, rotation});
}

GameObject& Instantiate(GameObject& original, Transform* parent) {
  return Clone(original, parent, std::nullopt);
}

GameObject& Instantiate(GameObject& original, Vector3 position, float rotation, Transform* parent) {
  return Clone(original, parent, Pose{position, rotation});
}

}  // namespace engine
