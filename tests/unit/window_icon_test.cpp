/*
 * Checks the built-in 32 by 32 window icon in three ways: its size and shared storage, a colour
 * count over every pixel, and colours at chosen points. pixel_at reads one pixel from the
 * row-major RGBA bytes, and the later tests compare what it returns against the three colour
 * constants.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/definition.hpp"

namespace orvane {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
// The only three colours the icon may use, each written as red, green, blue and alpha bytes.
constexpr Rgba transparent{0, 0, 0, 0};
constexpr Rgba indigo{99, 102, 241, 255};
constexpr Rgba white{255, 255, 255, 255};

// Each pixel is four bytes in row-major order. For example, column 8 of row 0 starts at byte 32,
// and column 0 of row 1 starts at byte (1 * 32 + 0) * 4 = 128.
Rgba pixel_at(const IconImage& icon, unsigned column, unsigned row) {
  const auto at = (row * icon.width + column) * 4;
  return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

TEST(DefaultWindowIcon, IsA32By32RgbaImageLentFromStaticData) {
  const IconImage icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 * 32 pixels * 4 bytes gives 4096.
  EXPECT_EQ(icon.rgba.size(), 4096u);
  // A second call returns the same data pointer, so the pixels are not copied into fresh storage
  // on each call.
  EXPECT_EQ(default_window_icon().rgba.data(), icon.rgba.data());
}

TEST(DefaultWindowIcon, UsesOnlyTheThreeColoursInTheirCounts) {
  const IconImage icon = default_window_icon();
  int transparent_count = 0, indigo_count = 0, white_count = 0, other_count = 0;
  for (unsigned row = 0; row < icon.height; ++row) {
    for (unsigned column = 0; column < icon.width; ++column) {
      const Rgba colour = pixel_at(icon, column, row);
      if (colour == transparent) {
        ++transparent_count;
      } else if (colour == indigo) {
        ++indigo_count;
      } else if (colour == white) {
        ++white_count;
      } else {
        ++other_count;
      }
    }
  }
  // 53 + 719 + 252 = 1024, which is every pixel of the icon. other_count of zero leaves no room
  // for blended edge pixels.
  EXPECT_EQ(transparent_count, 53);
  EXPECT_EQ(indigo_count, 719);
  EXPECT_EQ(white_count, 252);
  EXPECT_EQ(other_count, 0);
}

TEST(DefaultWindowIcon, PaintsTheDiscEdgesHeadGapAndBodyWhereTheyBelong) {
  struct Spot {
    unsigned column, row;
    Rgba colour;
  };
  // Neighbouring spots pin exact boundaries: (7, 0) must be transparent while (8, 0) is indigo, so
  // moving an edge by one pixel fails the test.
  const Spot spots[] = {
      {7, 0, transparent},   {8, 0, indigo},        {24, 0, indigo}, {25, 0, transparent},
      {0, 7, transparent},   {31, 7, indigo},       {0, 8, indigo},  {13, 8, indigo},
      {14, 8, white},        {18, 8, white},        {19, 8, indigo}, {11, 12, white},
      {10, 13, indigo},      {21, 13, white},       {16, 17, white}, {14, 17, indigo},
      {16, 18, indigo},      {7, 19, indigo},       {8, 19, white},  {24, 24, white},
      {25, 24, indigo},      {0, 25, transparent},  {1, 25, indigo}, {8, 28, white},
      {16, 29, indigo},      {3, 31, transparent},  {4, 31, indigo}, {28, 31, indigo},
      {29, 31, transparent}, {31, 31, transparent},
  };
  const IconImage icon = default_window_icon();
  for (const Spot& spot : spots) {
    // The coordinate is streamed into the failure message because the loop alone would not say
    // which spot failed.
    EXPECT_EQ(pixel_at(icon, spot.column, spot.row), spot.colour)
        << "column " << spot.column << ", row " << spot.row;
  }
}

}  // namespace
}  // namespace orvane
