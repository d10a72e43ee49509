// Numbers written exactly as the C formats "%W.Pf", "%W.PE", "%Wd" and "%Ws"
// print them (C locale), for tables of many thousand rows, without printf's
// parsing and multi-precision arithmetic. W pads with blanks on the left.
// Short fixed forms are made from one rounded product; the rest, and every
// value too near a halfway point to decide that way, go to std::to_chars,
// which rounds the exact binary value as printf does (halfway cases to even).
//
// Put* write at p and return the end of what they wrote; p needs room for
// the width and for kNumTextMax characters. Append* add to a string.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The widest text of one number: a fixed double of 309 digits, sign, point
// and decimals.
constexpr size_t kNumTextMax = 340 + 32;

namespace num_text_detail {

inline char* Pad(char* p, const char* s, size_t n, int width) {
  if (int(n) < width) {
    std::memset(p, ' ', size_t(width) - n);
    p += size_t(width) - n;
  }
  std::memmove(p, s, n);
  return p + n;
}

// The digits of n with prec of them after a point, written backwards to end.
inline char* DigitsBack(char* end, uint64_t n, int prec) {
  for (int k = 0; k < prec; ++k) {
    *--end = char('0' + n % 10);
    n /= 10;
  }
  if (prec > 0) *--end = '.';
  do {
    *--end = char('0' + n % 10);
    n /= 10;
  } while (n);
  return end;
}

// "%.Pf" of v for P <= 6 and values whose scaled form |v| * 10^P is below
// 2^52, written into buf (at least 32 bytes); 0 when v is not such a value or
// lies too near a halfway point to decide here. a = |v| * 10^P is rounded
// once, by at most half a unit in its last place; when a lies farther than
// two units from the halfway point between its neighbouring integers, the
// exact product lies on the same side of it and rounds to the same integer
// as printf's exact arithmetic does. Halfway cases themselves (0.125 to two
// places, say) are left to to_chars.
inline size_t FixedShort(char* buf, double v, int prec) {
  static constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 1e4, 1e5, 1e6};
  if (prec < 0 || prec > 6) return 0;
  double a = v * kScale[prec];
  if (a < 0) a = -a;
  if (!(a < 4503599627370496.0)) return 0;  // 2^52; also nan and inf
  const uint64_t whole = uint64_t(a);       // a >= 0: the floor
  const double frac = a - double(whole);    // exact
  // A unit in the last place of a: its power of two times 2^-52 (0 for a
  // subnormal a, whose fraction is then nowhere near one half).
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof(bits));
  bits &= 0x7ff0000000000000ull;
  double ulp;
  std::memcpy(&ulp, &bits, sizeof(ulp));
  ulp *= 0x1p-52;
  const double off = frac - 0.5;
  if ((off < 0 ? -off : off) <= 2.0 * ulp) return 0;
  const uint64_t n = whole + (off > 0 ? 1 : 0);
  char digits[32];
  char* end = digits + sizeof(digits);
  char* d = DigitsBack(end, n, prec);
  size_t len = 0;
  if (std::signbit(v)) buf[len++] = '-';
  std::memcpy(buf + len, d, size_t(end - d));
  return len + size_t(end - d);
}

}  // namespace num_text_detail

// "%W.Pf"
inline char* PutFixed(char* p, double v, int prec, int width) {
  char buf[kNumTextMax];
  size_t n = num_text_detail::FixedShort(buf, v, prec);
  if (n == 0) n = size_t(std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, prec).ptr - buf);
  return num_text_detail::Pad(p, buf, n, width);
}

// "%W.PE"
inline char* PutSciUpper(char* p, double v, int prec, int width) {
  char buf[64 + 32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific, prec);
  // Exponent letter, "inf" and "nan" as %E writes them.
  std::transform(buf, r.ptr, buf, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  return num_text_detail::Pad(p, buf, size_t(r.ptr - buf), width);
}

// "%Wd"
inline char* PutInt(char* p, int64_t v, int width) {
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), v);
  return num_text_detail::Pad(p, buf, size_t(r.ptr - buf), width);
}

// "%Ws" of a text of n bytes (p needs room for n and the width).
inline char* PutStr(char* p, const char* s, size_t n, int width) { return num_text_detail::Pad(p, s, n, width); }

namespace num_text_detail {

inline void AppendPadded(std::string& out, const char* s, size_t n, int width) {
  if (int(n) < width) out.append(size_t(width) - n, ' ');
  out.append(s, n);
}

}  // namespace num_text_detail

inline void AppendFixed(std::string& out, double v, int prec, int width) {
  char buf[kNumTextMax];
  num_text_detail::AppendPadded(out, buf, size_t(PutFixed(buf, v, prec, 0) - buf), width);
}

inline void AppendSciUpper(std::string& out, double v, int prec, int width) {
  char buf[kNumTextMax];
  num_text_detail::AppendPadded(out, buf, size_t(PutSciUpper(buf, v, prec, 0) - buf), width);
}

inline void AppendInt(std::string& out, int64_t v, int width) {
  char buf[kNumTextMax];
  num_text_detail::AppendPadded(out, buf, size_t(PutInt(buf, v, 0) - buf), width);
}

inline void AppendStr(std::string& out, const char* s, int width) {
  num_text_detail::AppendPadded(out, s, std::strlen(s), width);
}
