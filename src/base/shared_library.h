// Libraries loaded at their first use instead of linked into the program: a library that only some
// commands need (cairo, libpng, libsixel, nettle) would otherwise be loaded, relocated and initialised
// at every start, a batch conversion of a few milliseconds above all.
#pragma once
#include <dlfcn.h>

namespace shared_library {

// The library of that file name (its soname, "libpng16.so.16"), loaded by the system's search; nullptr
// when it cannot be loaded. Loading it again gives the same library.
inline void* open(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// The library's function of that name in f; false when it has none.
template <typename F>
bool find(void* library, const char* name, F& f) {
    f = library != nullptr ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    return f != nullptr;
}

}  // namespace shared_library
