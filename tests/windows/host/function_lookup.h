/* The DLL's functions looked up by their plain names, for the hosts that
 * load ostrel.dll at run time. */
#ifndef OSTREL_TESTS_FUNCTION_LOOKUP_H
#define OSTREL_TESTS_FUNCTION_LOOKUP_H

#include <windows.h>

typedef void (*AnyFunction)(void);

/* The function `name` of `library`, or NULL (with a message, and one more
 * counted in *missing) when the DLL does not export it. */
AnyFunction lookUp(HMODULE library, const char *name, int *missing);

#endif /* OSTREL_TESTS_FUNCTION_LOOKUP_H */
