#pragma once
// Test support: a PNG decoded again with libpng, for the tests that look at
// the pictures of the bulletins cell by cell. One text cell is 8 x 16
// pixels: text row r begins at y = 16 r and column c at x = 8 c.

#include <png.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace calloscn::testing {

// The two colours of the PC's text mode that a plain bulletin shows, as RGB.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kLightGrey = 0xAAAAAA;

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

  std::uint32_t at(unsigned x, unsigned y) const { return pixels.at(std::size_t{y} * width + x); }

  // The colours of the lit pixels of one text cell, those that are not black.
  std::set<std::uint32_t> litColours(unsigned row, unsigned column) const {
    std::set<std::uint32_t> colours;
    for (unsigned y = 16 * row; y < 16 * row + 16; ++y) {
      for (unsigned x = 8 * column; x < 8 * column + 8; ++x) {
        if (at(x, y) != kBlack) colours.insert(at(x, y));
      }
    }
    return colours;
  }

  // Whether every pixel of the cell has this colour.
  bool filledWith(unsigned row, unsigned column, std::uint32_t colour) const {
    for (unsigned y = 16 * row; y < 16 * row + 16; ++y) {
      for (unsigned x = 8 * column; x < 8 * column + 8; ++x) {
        if (at(x, y) != colour) return false;
      }
    }
    return true;
  }
};

// The picture of PNG bytes as RGB; std::runtime_error when they are no PNG.
inline Picture decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    throw std::runtime_error(std::string("not a PNG: ") + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("unreadable PNG: ") + image.message);
  }
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    picture.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return picture;
}

}  // namespace calloscn::testing
