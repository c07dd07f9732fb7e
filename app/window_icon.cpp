// The default window icon: an indigo disc with a white figure of a person (a round head above
// a square-shouldered body), 32 × 32 RGBA, painted at compile time from a table of row bands.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/definition.hpp"

namespace orvane {
namespace {

constexpr int icon_side = 32;

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};
constexpr Rgba transparent{0, 0, 0, 0};
constexpr Rgba indigo{99, 102, 241, 255};  // the pages' accent colour #6366f1
constexpr Rgba white{255, 255, 255, 255};

// Inclusive column range; an empty range has first > last.
struct Columns {
  int first, last;
  constexpr bool contains(int column) const { return column >= first && column <= last; }
};
constexpr Columns no_columns{1, 0};

// Rows first..last (inclusive): indigo across `painted`, white across `figure`, transparent outside.
struct RowBand {
  int first_row, last_row;
  Columns painted;
  Columns figure;
};

constexpr std::array<RowBand, 17> icon_bands{{
    {0, 0, {8, 24}, no_columns},
    {1, 1, {4, 28}, no_columns},
    {2, 2, {3, 29}, no_columns},
    {3, 3, {2, 30}, no_columns},
    {4, 7, {1, 31}, no_columns},
    {8, 8, {0, 31}, {14, 18}},  // head
    {9, 11, {0, 31}, {12, 20}},
    {12, 13, {0, 31}, {11, 21}},
    {14, 15, {0, 31}, {12, 20}},
    {16, 16, {0, 31}, {13, 19}},
    {17, 17, {0, 31}, {15, 17}},
    {18, 18, {0, 31}, no_columns},  // neck gap
    {19, 24, {0, 31}, {8, 24}},     // body
    {25, 28, {1, 31}, {8, 24}},
    {29, 29, {2, 30}, no_columns},
    {30, 30, {3, 29}, no_columns},
    {31, 31, {4, 28}, no_columns},
}};

constexpr bool bands_cover_every_row_once() {
  int next_row = 0;
  for (const RowBand& band : icon_bands) {
    if (band.first_row != next_row || band.last_row < band.first_row) return false;
    next_row = band.last_row + 1;
  }
  return next_row == icon_side;
}
static_assert(bands_cover_every_row_once(), "the icon's row bands must tile rows 0 to 31");

using IconPixels = std::array<std::uint8_t, std::size_t{icon_side} * icon_side * 4>;

constexpr IconPixels paint_icon() {
  IconPixels rgba{};
  for (const RowBand& band : icon_bands) {
    for (int row = band.first_row; row <= band.last_row; ++row) {
      for (int column = 0; column < icon_side; ++column) {
        const Rgba& colour = !band.painted.contains(column) ? transparent
                             : band.figure.contains(column) ? white
                                                            : indigo;
        const auto at = static_cast<std::size_t>(row * icon_side + column) * 4;
        rgba[at] = colour.red;
        rgba[at + 1] = colour.green;
        rgba[at + 2] = colour.blue;
        rgba[at + 3] = colour.alpha;
      }
    }
  }
  return rgba;
}

constexpr IconPixels icon_pixels = paint_icon();

}  // namespace

IconImage default_window_icon() { return IconImage{icon_pixels, icon_side, icon_side}; }

}  // namespace orvane
