// Replays through the fuzzer's harness every input under regressions/ (bad files that once crashed
// a reader) and one input per shipped file; the sanitizers report any fault on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "fuzz/ReaderHarness.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> Inputs(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Files named "refused-..." are bad data and must give their one error; the others (the fuzzer's
// finds) may be good files that once broke a reader, and must only read cleanly.
TEST(ReaderRegressionTest, EveryInputThatOnceBrokeAReaderReadsCleanly) {
    const fs::path dir = fs::path(QUORREL_SOURCE_DIR) / "tests" / "game" / "Fuzz" / "regressions";
    const auto inputs = Inputs(dir);
    ASSERT_FALSE(inputs.empty()) << dir;
    fuzz::ReaderHarness harness;
    for (const fs::path& file : inputs) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = ReadBytes(file);
        const std::string error = harness.Run(bytes.data(), bytes.size());
        if (file.filename().string().starts_with("refused-")) {
            EXPECT_NE(error.find("quorrel-fuzz-"), std::string::npos) << "the error names the file: " << error;
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(ReaderRegressionTest, EveryShippedFileLoadsThroughTheHarness) {
    fuzz::ReaderHarness harness;
    const fs::path seeds = fs::temp_directory_path() / ("quorrel-seeds-" + std::to_string(::getpid()));
    fs::remove_all(seeds);
    EXPECT_GE(harness.WriteSeeds(seeds), 20);
    for (const fs::path& file : Inputs(seeds)) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = ReadBytes(file);
        EXPECT_EQ(harness.Run(bytes.data(), bytes.size()), "");
    }
    fs::remove_all(seeds);
}

}  // namespace
