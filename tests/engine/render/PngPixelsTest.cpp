#include "engine/render/PngPixels.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/AssetFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::PngPixels;
using Bytes = std::vector<std::uint8_t>;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

// What the general decoder makes of the bytes: RGBA rows from the top, or nothing.
bool General(const std::string& png, int* w, int* h, Bytes* rgba) {
    int channels = 0;
    unsigned char* p = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                             static_cast<int>(png.size()), w, h, &channels, 4);
    if (!p) return false;
    rgba->assign(p, p + static_cast<std::size_t>(*w) * *h * 4);
    stbi_image_free(p);
    return true;
}

// The fast decoder may refuse anything, but what it accepts it must decode as the general one does.
void ExpectSameAsGeneral(const std::string& png, const char* what) {
    PngPixels fast;
    if (!PngPixels::DecodePlain(png, &fast)) return;
    int w = 0, h = 0;
    Bytes rgba;
    ASSERT_TRUE(General(png, &w, &h, &rgba)) << what << ": accepted a picture the general decoder refuses";
    ASSERT_EQ(fast.width, w) << what;
    ASSERT_EQ(fast.height, h) << what;
    ASSERT_TRUE(fast.rgba == rgba) << what << ": other pixels";
}

void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift & 0xff));
}

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, Crc32(body));
}

// A zlib stream of stored blocks of at most `block` bytes: the inflating is the general
// decoder's own, what matters here is what comes after it.
std::string Stored(const std::string& raw, std::size_t block) {
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0; at += block) {
        const std::size_t n = std::min(block, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xff));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xff));
        z.push_back(static_cast<char>(~n >> 8 & 0xff));
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    Put32(z, b << 16 | a);
    return z;
}

int PaethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of the pixels written with the given filter for each row (5: each row its own), stored
// blocks of `block` bytes and IDAT chunks of at most `chunkBytes` bytes, an ancillary chunk in between.
std::string Encode(const Bytes& rgba, int w, int h, bool alpha, int filter, std::size_t block, std::size_t chunkBytes) {
    const int n = alpha ? 4 : 3;
    const std::size_t row = static_cast<std::size_t>(w) * n;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < n; ++k) pixels.push_back(rgba[static_cast<std::size_t>(i) * 4 + k]);
    std::string raw;
    for (int y = 0; y < h; ++y) {
        const int f = filter == 5 ? y % 5 : filter;
        raw.push_back(static_cast<char>(f));
        for (std::size_t k = 0; k < row; ++k) {
            const int x = pixels[y * row + k];
            const int a = k >= static_cast<std::size_t>(n) ? pixels[y * row + k - n] : 0;
            const int b = y > 0 ? pixels[(y - 1) * row + k] : 0;
            const int c = y > 0 && k >= static_cast<std::size_t>(n) ? pixels[(y - 1) * row + k - n] : 0;
            const int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : PaethOf(a, b, c);
            raw.push_back(static_cast<char>((x - predicted) & 0xff));
        }
    }
    const std::string packed = Stored(raw, block);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "tEXt", std::string("Comment\0made by the test", 24));
    for (std::size_t at = 0; at < packed.size(); at += chunkBytes) Chunk(out, "IDAT", packed.substr(at, chunkBytes));
    Chunk(out, "IEND", "");
    return out;
}

std::vector<fs::path> ArtPictures() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(engine::DefaultAssetFolder("Art")))
        if (e.path().extension() == ".png") files.push_back(e.path());
    return files;
}

// Every picture of the game's art decodes fast, to the very pixels of the general decoder.
TEST(PngPixels, TheGamesArtDecodesToTheGeneralDecodersPixels) {
    const auto files = ArtPictures();
    ASSERT_GT(files.size(), 50u);
    for (const fs::path& file : files) {
        const std::string png = ReadFile(file);
        PngPixels fast;
        ASSERT_TRUE(PngPixels::DecodePlain(png, &fast)) << file;
        ExpectSameAsGeneral(png, file.c_str());
    }
}

// Pictures written again with every row filter, both channel counts, other data block and chunk
// sizes: two of the game's and two made up (noise, and a few close values, where the "Paeth"
// filter often meets ties). All decode fast, all to the general decoder's pixels.
TEST(PngPixels, EveryFilterAndLayoutDecodesToTheGeneralDecodersPixels) {
    struct Source {
        std::string name;
        int w = 0, h = 0;
        Bytes rgba;
    };
    std::vector<Source> sources;
    for (const char* name : {"Characters/Player1/Idle_0.png", "Field/Ball.png"}) {
        Source s{name};
        ASSERT_TRUE(General(ReadFile(engine::DefaultAssetFolder("Art") / name), &s.w, &s.h, &s.rgba)) << name;
        sources.push_back(std::move(s));
    }
    std::mt19937 random(11);
    for (auto [name, w, h, range] : {std::tuple{"noise", 13, 7, 256}, {"close values", 33, 9, 3}}) {
        Source s{name, w, h};
        for (int i = 0; i < w * h * 4; ++i) s.rgba.push_back(static_cast<std::uint8_t>(random() % range * (range == 3 ? 100 : 1)));
        sources.push_back(std::move(s));
    }
    for (const Source& source : sources)
        for (bool alpha : {true, false}) {
            Bytes expected = source.rgba;
            if (!alpha)
                for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
            for (int filter = 0; filter <= 5; ++filter)
                for (auto [block, chunkBytes] : {std::pair{std::size_t{65535}, std::size_t{1} << 20},
                                            {std::size_t{1000}, std::size_t{700}}, {std::size_t{77}, std::size_t{5}}}) {
                    const std::string png = Encode(source.rgba, source.w, source.h, alpha, filter, block, chunkBytes);
                    const std::string what = source.name + (alpha ? " RGBA" : " RGB") + " filter " +
                                             std::to_string(filter) + " chunks of " + std::to_string(chunkBytes);
                    PngPixels fast;
                    ASSERT_TRUE(PngPixels::DecodePlain(png, &fast)) << what;
                    EXPECT_TRUE(fast.rgba == expected) << what << ": not the pixels written";
                    ExpectSameAsGeneral(png, what.c_str());
                }
        }
}

// Damaged or unusual files: whatever the fast decoder accepts, the general one reads the same.
TEST(PngPixels, WhatItAcceptsOfDamagedFilesTheGeneralDecoderReadsTheSame) {
    const std::string good = ReadFile(engine::DefaultAssetFolder("Art") / "Characters/Player1/Idle_0.png");
    std::vector<std::pair<std::string, std::string>> cases;
    auto with = [&](const char* what, auto change) {
        std::string png = good;
        change(png);
        cases.emplace_back(what, png);
    };
    with("interlaced", [](std::string& p) { p[28] = 1; });
    with("16 bits", [](std::string& p) { p[24] = 16; });
    with("palette colour", [](std::string& p) { p[25] = 3; });
    with("grey", [](std::string& p) { p[25] = 0; });
    with("zero wide", [](std::string& p) { p[16] = p[17] = p[18] = p[19] = 0; });
    with("taller than its data", [](std::string& p) { p[23] = static_cast<char>(p[23] + 1); });
    with("shorter than its data", [](std::string& p) { p[23] = static_cast<char>(p[23] - 1); });
    with("no signature", [](std::string& p) { p[1] = 'Q'; });
    with("unknown critical chunk", [](std::string& p) {
        std::string c;
        Chunk(c, "QUUX", "x");
        p.insert(33, c);
    });
    with("transparency chunk", [](std::string& p) {
        std::string c;
        Chunk(c, "tRNS", std::string(6, '\0'));
        p.insert(33, c);
    });
    with("second header", [](std::string& p) { p.insert(33, p.substr(8, 25)); });
    with("no end", [](std::string& p) { p.resize(p.size() - 12); });
    for (std::size_t cut : {10, 40, 100, 400, 1000}) with("cut short", [cut](std::string& p) { p.resize(p.size() - cut); });
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
        std::string png = good;
        // Into the data of the first chunk after the header; chunk framing stays.
        const std::size_t at = 33 + 8 + random() % (good.size() - 33 - 8 - 24);
        png[at] = static_cast<char>(png[at] ^ (1 << (random() % 8)));
        cases.emplace_back("a flipped bit at " + std::to_string(at), png);
    }
    for (const auto& [what, png] : cases) ExpectSameAsGeneral(png, what.c_str());
}

}  // namespace
