// Reading one image from standard input (the input "-"): the stream is read
// whole into memory first, since a pipe can neither be rewound after its
// format is told from its first bytes nor tell its size in advance.
#pragma once

#include <cstdio>

#include "image.h"

namespace ostrel::detect {

// The PNG, JPEG or Netpbm image the stream `in` holds, recognised by its
// content; `error` set when it holds none.
imageio::ReadResult readImageStream(std::FILE *in);

}  // namespace ostrel::detect
