/*
 * Resolves DLL exports by name, leaving the caller to stop.
 */
#include "function_lookup.h"

#include <stdio.h>

AnyFunction lookUp(HMODULE library, const char *name, int *missing) {
  AnyFunction function = (AnyFunction)GetProcAddress(library, name);
  if (!function) {
    fprintf(stderr, "GetProcAddress did not find %s\n", name);
    /* Adds to earlier misses, so callers start it at zero. */
    ++*missing;
  }
  return function;
}
