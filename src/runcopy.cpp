/*
 * Wraps the inlined copychunks in a callable function.
 */
#include "runcopy.h"

// Forced inlining compiles copychunks anew for each clone's target.
EDORATIOS_WIDE char *copyrun(char *at, const char *from, ptrdiff_t length) {
  return copychunks(at, from, length);
}
