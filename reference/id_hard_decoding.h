// The plain reading of an id from cells already judged dark or light: the
// nearest codeword within the code's correcting reach. The detection reads
// cells from their grey levels instead (core/marker_ids.h, soft decoding);
// the tests use this one to state what the code itself can correct.
#pragma once

#include <cstdint>

namespace ostrel::reference {

// The id whose codeword is `word`, or -1 when `word` is none.
int idOfCodeword(std::uint16_t word);

// The number of cells in which two words differ.
int cellDistance(std::uint16_t a, std::uint16_t b);

// The nearest codeword's id when at most idCorrectableCells cells differ
// from it, else -1 (three or more misread cells are always refused: no
// other codeword lies within two of them).
int decodeCellBits(std::uint16_t bits);

}  // namespace ostrel::reference
