/*
 * Owns the registered type descriptions and finds them by name when reading and by C++ type when
 * writing.
 */
#include "engine/scene/type_registry.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
  // Built on first use, so registrations during static initialisation work in any order.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo info) {
  // Held by pointer, so addresses in both maps survive growth of types_.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  byName_[owned->name] = owned.get();
  byType_[owned->type] = owned.get();
  types_.push_back(std::move(owned));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  const auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Component& component) const {
  // Matches the exact dynamic type: an unregistered subclass gives nullptr, not its base.
  return Find(std::type_index(typeid(component)));
}

std::vector<const FieldInfo*> TypeRegistry::AllFields(const TypeInfo& type) const {
  std::vector<const FieldInfo*> out;
  // void marks a type without a base; an unregistered base adds no fields.
  if (type.base != std::type_index(typeid(void))) {
    if (const TypeInfo* base = Find(type.base)) {
      out = AllFields(*base);
    }
  }
  for (const FieldInfo& f : type.fields) {
    out.push_back(&f);
  }
  return out;
}

}  // namespace engine
