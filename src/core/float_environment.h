// The floating-point state every detection runs under, whatever the host's.
#pragma once

#include <cstdint>

namespace ostrel {

// For its lifetime, sets the state that the library's results are defined
// under: round to nearest, no flushing of denormals, all exceptions masked,
// and on x86 an x87 unit at double precision (a 32-bit C runtime's maths
// functions may compute there). Hosts do change this state: some graphics
// runtimes put the x87 unit at single precision, others set SSE to flush
// denormals. The destructor gives the caller's state back exactly, sticky
// exception flags included.
class FloatEnvironmentScope {
 public:
  FloatEnvironmentScope();
  ~FloatEnvironmentScope();
  FloatEnvironmentScope(const FloatEnvironmentScope &) = delete;
  FloatEnvironmentScope &operator=(const FloatEnvironmentScope &) = delete;

 private:
  [[maybe_unused]] std::uint32_t savedSse_ = 0;  // MXCSR, where there is one
  [[maybe_unused]] std::uint16_t savedX87_ = 0;  // x87 control word, on x86
  [[maybe_unused]] int savedRounding_ = 0;       // the rounding mode, elsewhere
};

}  // namespace ostrel
