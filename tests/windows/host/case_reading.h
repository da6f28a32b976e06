/* Reading the files of the case folder that the Linux side wrote. */
#ifndef OSTREL_TESTS_CASE_READING_H
#define OSTREL_TESTS_CASE_READING_H

#include <stddef.h>
#include <stdint.h>

/* The first `bytes` bytes of folder\name, or NULL (with a message) when the
 * file cannot be read or is shorter. The caller frees it. */
uint8_t *readCaseFile(const char *folder, const char *name, size_t bytes);

/* The grey plane written beside a frame file: frame0001.rgb -> frame0001.grey. */
uint8_t *readGreyPlane(const char *folder, const char *frameName, size_t bytes);

#endif /* OSTREL_TESTS_CASE_READING_H */
