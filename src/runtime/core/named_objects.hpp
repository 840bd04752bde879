// Two places where a service or a host can hang an object on a system whose type the system does not know: by name and
// id, or in a numbered slot.
#pragma once

#include <any>
#include <array>
#include <list>
#include <string>
#include <string_view>

namespace qel {

// A stored object keeps its address until it is replaced.
class NamedObjectStore {
 public:
  // Replaces the object of that name and id, or adds one.
  std::any& StoreNamedObject(std::string_view name, int id, std::any value);

  // Only replaces; false if there was nothing to replace.
  bool ReplaceNamedObject(std::string_view name, int id, std::any value);

  std::any* FindNamedObject(std::string_view name, int id);

  // Null if there is no such object, or it is no T.
  template <class T>
  T* GetNamedObject(std::string_view name, int id) {
    return std::any_cast<T>(FindNamedObject(name, id));
  }

 private:
  struct NamedObject {
    std::string name;
    int id;
    std::any value;
  };

  std::list<NamedObject> objects_;
};

using PropertySlotTable = std::array<std::any, 100>;

[[noreturn]] void FailUnknownProperty(std::string_view name);

// The slot of a shared object. The numbers are fixed, so that separately built libraries agree on them; those between
// belong to component families that these units do not contain. An unknown name is fatal.
constexpr int QelGetPropertyIndex(std::string_view name) {
  if (name == "QEL_STATE_STATUS") return 1;
  if (name == "BINARYTREE") return 31;
  if (name == "INITIAL_STATE_REGISTER") return 32;
  FailUnknownProperty(name);
}

}  // namespace qel
