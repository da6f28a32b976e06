// Runs a piece of work on a thread with a small stack, as a host's worker
// thread may have, to show that it does not nest deeper than that allows.
#pragma once

#include <cstddef>
#include <functional>

namespace ostrel::test {

constexpr std::size_t smallStackBytes = 64 * 1024;

// Runs `work` on a new thread whose stack is `stackBytes` long and waits for
// it. Returns false when no such thread could be started.
bool runOnSmallStack(const std::function<void()> &work, std::size_t stackBytes = smallStackBytes);

}  // namespace ostrel::test
