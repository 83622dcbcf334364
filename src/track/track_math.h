#pragma once
// Integer helpers for the map arithmetic. Track files are untrusted, so sums and differences of
// their 32-bit values wrap as two's complement instead of overflowing, and conversions from
// floating point saturate instead of leaving the range of int32_t.
#include <cmath>
#include <cstdint>

inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Signed division truncating toward zero; the one quotient that does not fit (INT32_MIN / -1)
// wraps like the others, and a zero divisor yields 0.
inline int32_t safeDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return wrapSub(0, a);
  return a / b;
}

// Truncation toward zero into [lo, hi]; NaN gives 0.
inline int32_t truncClamp(double v, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int32_t>(v);
}
