/*
 * Ostrel: finds a square marker in a camera frame and reports its corners.
 *
 * Calling order
 *   1. initOstrel(width, height)  once, with the size of every frame to come.
 *   2. findPattern(...)           once per frame, any number of times, with
 *                                 the same width and height.
 *   3. finishOstrel()             once at the end; releases everything.
 *   initOstrel may be called again after finishOstrel, for another size.
 *   Calls must not overlap: the library keeps process-wide working buffers
 *   and takes no locks. It starts no threads.
 *
 * Frame layout
 *   width x height pixels, 3 bytes per pixel in the order red, green, blue,
 *   rows from top to bottom without padding: pixel (x, y) starts at byte
 *   (y * width + x) * 3. x is the column, y the row, row 0 at the top. The
 *   frame is only read.
 *
 * Output arrays
 *   outX and outY each hold 8 int32_t. On success (result 1):
 *     outX[0..3], outY[0..3]  the four corners of the marker's outer outline,
 *                             counter-clockwise as seen on the image, index 0
 *                             the corner beside the marker's dark dot;
 *     outX[4..7], outY[4..7]  for each of those, index for index, the nearest
 *                             corner of the inner outline.
 *   On result 0 neither array is touched.
 *
 * Promises
 *   - Identical results, bit for bit, on every build (Linux and 32-bit
 *     Windows, any optimisation level): floating point is never contracted
 *     or relaxed, and 32-bit x86 builds compute doubles with SSE2.
 *   - A wrong call never crashes and never writes the outputs: findPattern
 *     before initOstrel or after finishOstrel, a size other than the one given
 *     to initOstrel, null pointers, sizes below 1 or above 65535, or frames
 *     whose width * height * 3 exceeds 2^31 - 1 all return 0. A failed
 *     allocation in initOstrel leaves the library uninitialised (findPattern
 *     then returns 0); memory exhaustion during a frame returns 0.
 *   - No image-sized allocation per frame: initOstrel allocates the trace
 *     buffer (one byte per pixel) and the filter rows, the first frame the
 *     seed bits (one bit per pixel). Once the first frames have warmed the
 *     library's lists up, findPattern allocates nothing at all; finishOstrel
 *     gives everything back.
 *   - findPattern runs under fixed floating-point modes (round to nearest, no
 *     flushing of tiny values, no traps) whatever the host has set, and hands
 *     the host's modes back before it returns.
 *   - The library starts no threads and needs only a few KiB of the calling
 *     thread's stack, whatever the frame size.
 *
 * The three functions use the C calling convention in which the caller
 * removes the arguments (cdecl on 32-bit Windows) and are exported under
 * their plain names.
 */
#ifndef OSTREL_OSTREL_H
#define OSTREL_OSTREL_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(OSTREL_STATIC)
#define OSTREL_API
#elif defined(OSTREL_BUILDING)
#define OSTREL_API __declspec(dllexport)
#else
#define OSTREL_API __declspec(dllimport)
#endif
#define OSTREL_CALL __cdecl
#else
#define OSTREL_API __attribute__((visibility("default")))
#define OSTREL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the library for frames of width x height pixels: allocates the
 * working buffers. Releases the buffers of an earlier initOstrel first. */
OSTREL_API void OSTREL_CALL initOstrel(int32_t width, int32_t height);

/* Looks for a marker in one frame. Returns 1 and fills outX[0..7] and
 * outY[0..7] when a marker was found, 0 otherwise (outputs untouched). */
OSTREL_API int32_t OSTREL_CALL findPattern(int32_t *outX, int32_t *outY, const uint8_t *image,
                                           int32_t width, int32_t height);

/* Releases the working buffers. Does nothing when not initialised. */
OSTREL_API void OSTREL_CALL finishOstrel(void);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OSTREL_H */
