/*
 * Loads exact byte counts from case files into heap buffers; the grey reader only swaps the
 * extension and leaves the rest to the general reader.
 */
#include "case_reading.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint8_t *readCaseFile(const char *folder, const char *name, size_t bytes) {
  char path[1024];
  FILE *file;
  uint8_t *data;
  snprintf(path, sizeof path, "%s\\%s", folder, name);
  file = fopen(path, "rb");
  if (!file) {
    fprintf(stderr, "cannot open %s\n", path);
    return NULL;
  }
  /* malloc(0) may return NULL, which callers would take for a failed read. */
  data = (uint8_t *)malloc(bytes ? bytes : 1);
  if (data && fread(data, 1, bytes, file) != bytes) {
    fprintf(stderr, "%s is shorter than %lu bytes\n", path, (unsigned long)bytes);
    free(data);
    data = NULL;
  }
  fclose(file);
  return data;
}

uint8_t *readGreyPlane(const char *folder, const char *frameName, size_t bytes) {
  char name[1024];
  char *dot;
  snprintf(name, sizeof name, "%s", frameName);
  dot = strrchr(name, '.');
  /* sizeof counts the terminating zero, so six bytes must fit from the dot: offset 1018 is the
     last accepted. */
  if (!dot || (size_t)(dot - name) + sizeof ".grey" > sizeof name) return NULL;
  strcpy(dot, ".grey");
  return readCaseFile(folder, name, bytes);
}
