/*
 * Gives drawing code named colours and a way to pack channels into one integer; both leave the top
 * eight bits zero, so no alpha is carried.
 */
#pragma once

#include <cstdint>

namespace corvale {

// A colour as 0xRRGGBB.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clGreen = 0x008000;   // the table
constexpr TColor clTeal = 0x008080;
constexpr TColor clSilver = 0xC0C0C0;

constexpr TColor RGB(int r, int g, int b) {
  // Masking wraps an out-of-range channel instead of clamping it, so 256 gives 0 and -1 gives 255,
  // and neither spills into its neighbour.
  return (static_cast<TColor>(r & 0xFF) << 16) | (static_cast<TColor>(g & 0xFF) << 8) |
         static_cast<TColor>(b & 0xFF);
}

}  // namespace corvale
