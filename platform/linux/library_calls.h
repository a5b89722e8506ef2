// A call of a library that is loaded at run time, looked up into its typed pointer.
#pragma once

#include <dlfcn.h>

// Looks name up in library (a dlopen handle, which also finds the calls of the
// libraries it loaded) into call; false where it is missing.
template <typename Call>
bool findCall(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}
