/*
 * Keeps objects of any type under a name and an id, and ends the program for an unknown property
 * name. Storing and replacing both go through FindNamedObject, a linear search, so a pair of name
 * and id occurs once at most.
 */
#include "runtime/core/named_objects.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

std::any& NamedObjectStore::StoreNamedObject(std::string_view name, int id, std::any value) {
  // Assigning into the existing element keeps the address of the std::any, though the object
  // inside is replaced.
  if (std::any* stored = FindNamedObject(name, id)) return *stored = std::move(value);
  objects_.push_front({std::string(name), id, std::move(value)});
  return objects_.front().value;
}

bool NamedObjectStore::ReplaceNamedObject(std::string_view name, int id, std::any value) {
  std::any* stored = FindNamedObject(name, id);
  if (stored != nullptr) *stored = std::move(value);
  return stored != nullptr;
}

std::any* NamedObjectStore::FindNamedObject(std::string_view name, int id) {
  for (NamedObject& object : objects_) {
    if (object.id == id && object.name == name) return &object.value;
  }
  return nullptr;
}

// This is not constexpr, so an unknown name in a constant expression fails to compile instead.
void FailUnknownProperty(std::string_view name) {
  MessageFprintf(stderr,
                 "QelGetPropertyIndex: Asked for an unknown property (%s)- probably mismatch in library versions\n",
                 std::string(name).c_str());
  SystemExit(1);
}

}  // namespace qel
