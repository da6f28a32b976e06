#include "core/float_environment.h"

#include <cfenv>

namespace ostrel {

namespace {

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define OSTREL_X86_CONTROL_REGISTERS 1
#endif

#if defined(OSTREL_X86_CONTROL_REGISTERS)
// All exceptions masked, round to nearest, neither flush-to-zero nor
// denormals-are-zero.
constexpr std::uint32_t defaultSse = 0x1F80;

std::uint32_t readSse() {
  std::uint32_t value;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
}
void writeSse(std::uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }
#endif

#if defined(OSTREL_X86_CONTROL_REGISTERS)
// All exceptions masked, 53-bit precision, round to nearest: the control
// word a 32-bit Windows process starts with. On 64-bit x86 only long double
// uses the x87 unit, but its rounding mode is what the C library reports.
constexpr std::uint16_t defaultX87 = 0x027F;

std::uint16_t readX87() {
  std::uint16_t value;
  __asm__ volatile("fnstcw %0" : "=m"(value));
  return value;
}
void writeX87(std::uint16_t value) { __asm__ volatile("fldcw %0" : : "m"(value)); }
#endif

}  // namespace

FloatEnvironmentScope::FloatEnvironmentScope() {
#if defined(OSTREL_X86_CONTROL_REGISTERS)
  savedSse_ = readSse();
  writeSse(defaultSse);
  savedX87_ = readX87();
  writeX87(defaultX87);
#else
  savedRounding_ = std::fegetround();
  std::fesetround(FE_TONEAREST);
#endif
}

FloatEnvironmentScope::~FloatEnvironmentScope() {
#if defined(OSTREL_X86_CONTROL_REGISTERS)
  writeX87(savedX87_);
  writeSse(savedSse_);
#else
  std::fesetround(savedRounding_);
#endif
}

}  // namespace ostrel
