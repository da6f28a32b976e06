// How a contact finds the pending entries at its position without a scan of
// the whole stack: the entries are linked into chains by a hash of their
// positions, and the index holds the head of each chain, the topmost entry
// of the stack whose position hashes there. Each entry links to the next one
// down the stack in its chain (PendingEntry::belowInChain), so a push puts
// the new top at the head of its chain and a pop takes it off again, each in
// one step, and the entries at one position are found in the chain from the
// top of the stack down. The chains follow the stack, not the frame: there
// are at least twice as many as the longest stack a search has had, and they
// are kept from frame to frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel {

constexpr std::int32_t noEntry = -1;

struct PointIndex {
  std::vector<std::int32_t> heads;  // per chain, its topmost entry, or noEntry; a power of two
  int shift = 64;                   // 64 - log2 of the number of chains

  // Multiplicative hashing, from the product's top bits: neighbouring
  // pixels, which a search pushes in runs, land in different chains. Needs
  // the chains laid out (growChains).
  std::size_t chainOf(Point p) const {
    return static_cast<std::size_t>((std::uint64_t{p} * 0x9E3779B97F4A7C15u) >> shift);
  }
  // Whether a stack of `entries` entries fits the chains.
  bool fits(std::size_t entries) const { return 2 * entries <= heads.size(); }
};

// Lays out enough chains for a stack of `entries` entries (twice the chains
// of before, at least 256, empty), for rebuilding the chains of a stack. May
// throw std::bad_alloc; the index is then as it was.
void growChains(PointIndex &index, std::size_t entries);

}  // namespace ostrel
