#include "engine/scene/asset_database.h"

#include <algorithm>
#include <fstream>

#include "engine/core/engine.h"

namespace engine {

std::filesystem::path AssetDatabase::Resolve(std::string_view relative) const {
  std::filesystem::path main = root_ / relative;
  std::error_code ec;
  if (std::filesystem::exists(main, ec)) {
    return main;
  }
  for (const std::filesystem::path& root : extraRoots_) {
    std::filesystem::path candidate = root / relative;
    if (std::filesystem::exists(candidate, ec)) {
      return candidate;
    }
  }
  return main;
}

void AssetDatabase::Forget(std::string_view file) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const std::string& path = it->first.second;
    const bool inside = path.size() > file.size() && path[file.size()] == '#';
    if (path.compare(0, file.size(), file) == 0 && (path.size() == file.size() || inside)) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Asset> AssetDatabase::Adopt(std::type_index type, std::string_view path,
                                            std::shared_ptr<Asset> asset) {
  auto key = std::make_pair(type, std::string(path));
  if (const auto it = cache_.find(key); it != cache_.end()) {
    return it->second;
  }
  asset->assetPath_ = std::string(path);
  cache_.emplace(std::move(key), asset);
  return asset;
}

AssetDatabase& Assets(Engine& engine) {
  if (AssetDatabase* assets = engine.GetSystem<AssetDatabase>()) {
    return *assets;
  }
  return engine.AddSystem<AssetDatabase>();
}

AssetDatabase& CurrentAssets() {
  return Assets(Engine::Current());
}

Json ReadJsonFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return Json(Json::value_t::discarded);
  }
  Json doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
  }
  return doc;
}

void ReadDataAssetFields(const Json& doc, const TypeInfo& type, void* target, ReadContext& ctx) {
  if (!doc.is_object()) {
    ThrowExpected("an object", doc);
  }
  const auto declared = doc.find("type");
  if (declared == doc.end() || !declared->is_string() ||
      declared->get<std::string>() != type.name) {
    throw SerializationError("expected \"type\": \"" + type.name + "\"");
  }
  const std::vector<const FieldInfo*> fields = TypeRegistry::Instance().AllFields(type);
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    if (key == "type") {
      continue;
    }
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const FieldInfo* f) { return f->name == key; });
    if (it == fields.end()) {
      throw SerializationError("no field '" + key + "'");
    }
    ctx.PushWhere("field '" + key + "'");
    (*it)->read(target, value, ctx);
    ctx.PopWhere();
  }
  ctx.RunFixups();
}

}  // namespace engine
