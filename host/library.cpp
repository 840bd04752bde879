/*
 * Loads a shared library, resolving all its symbols at once and keeping them out of other
 * libraries' lookups, and closes it.
 */
#include "host/library.hpp"

#include <dlfcn.h>

#include "host/error.hpp"

namespace host {

Library::Library(std::filesystem::path path)
    : path_(std::move(path)), handle_(dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw Error(dlerror());
}

Library::~Library() { dlclose(handle_); }

Library::Symbol Library::Find(const char* name) const { return {dlsym(handle_, name)}; }

}  // namespace host
