// Golden pictures: a picture against the PNG of that name kept in a folder
// of the source tree. A picture that differs, or is not there yet, is
// written to the build's test folder to be looked at; only a person copies
// it over the kept one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/gdi/Image.h"
#include "platform/os/gdi/Png.h"

namespace qvtest {

// `folder` is relative to the source tree ("tests/navbar/golden").
inline void expectGolden(const qv::os::gdi::Image& shot, const std::string& folder, const std::string& name) {
  const std::string kept = std::string(QV_SOURCE_DIR) + "/" + folder + "/" + name;
  std::ifstream in(kept, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  qv::os::gdi::Image approved;
  const bool have = !bytes.empty() && qv::os::gdi::decodePng(bytes.data(), bytes.size(), approved);
  bool same = have && approved.width == shot.width && approved.height == shot.height;
  int firstX = -1, firstY = -1;
  for (int y = 0; same && y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((approved.at(x, y) & 0xFFFFFF) != (shot.at(x, y) & 0xFFFFFF)) {
        same = false, firstX = x, firstY = y;
        break;
      }
  if (same) return;
  const std::string out = std::string(QV_TESTBIN) + "/golden-" + name;
  const std::vector<std::uint8_t> png = qv::os::gdi::encodePng(shot);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  ADD_FAILURE() << (have ? "differs from " : "no approved picture ") << kept << " (first at " << firstX << ","
                << firstY << "); this run's picture: " << out;
}

}  // namespace qvtest
