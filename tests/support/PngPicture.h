#pragma once

#include <stb_image.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>

#include "support/PictureChecks.h"

namespace testing_support {

/// A PNG as a picture with rows from the bottom (as GL reads them); empty when it cannot be
/// read.
inline Picture LoadPng(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!data) {
        return {};
    }
    const auto row = static_cast<std::size_t>(picture.width) * 3;
    picture.rgb.resize(row * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        std::copy(
            data + row * static_cast<std::size_t>(picture.height - 1 - y),
            data + row * static_cast<std::size_t>(picture.height - y),
            picture.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    stbi_image_free(data);
    return picture;
}

}  // namespace testing_support
