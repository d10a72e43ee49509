// Mathematics whose results are the same bits on every system the core runs
// on. The C libraries round some results differently in their last bit
// (MinGW's log10f against glibc's), and an exported table prints floats to
// their last digits: a value computed here prints the same everywhere.
#pragma once

#include <cstdint>
#include <cstring>

// The bits of a float, and the float of given bits.
inline uint32_t same_bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

inline float same_from_bits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

// log10 of a float, bit for bit as the Debian build has always computed it
// (glibc's float logarithm), for every float including zeros, negative
// numbers, infinities and NaNs.
float same_log10f(float x);
