// libFuzzer entry over the game's data readers (no log sink: the loaders' errors go nowhere).
// QUORREL_FUZZ_SEEDS=<dir> writes the seed corpus, one input per shipped file, and exits.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ReaderHarness.h"

namespace {
fuzz::ReaderHarness* harness = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness = new fuzz::ReaderHarness();
    if (const char* seeds = std::getenv("QUORREL_FUZZ_SEEDS")) {
        std::printf("%d seeds written to %s\n", harness->WriteSeeds(seeds), seeds);
        delete harness;
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    harness->Run(data, size);  // a refused input is fine; only faults count
    return 0;
}
