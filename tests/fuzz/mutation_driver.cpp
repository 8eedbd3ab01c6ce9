// Stand-in for libFuzzer where the compiler has none: runs the fuzz target on
// each seed file, then on random mutations of them for a bounded time.
// Usage: settings_fuzz [-max_total_time=SECONDS] SEED_FILE_OR_FOLDER...

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Defined by the fuzz target this driver is linked with, such as settings_fuzz.cpp; its return
// value goes unread.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// A failing input aborts inside the target, so nothing is checked here.
void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Binary mode, so every byte of a seed reaches the target unchanged, carriage returns included.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pieces that move an XML input somewhere interesting.
const char* const kTokens[] = {"<",
                               ">",
                               "</",
                               "/>",
                               "&amp;",
                               "&lt;",
                               "&#13;",
                               "&#x0;",
                               "<!--",
                               "-->",
                               "<![CDATA[",
                               "]]>",
                               "<?xml version=\"1.0\"?>",
                               "<!DOCTYPE a [<!ENTITY e \"x\">]>",
                               "&e;",
                               "-",
                               "+",
                               "e-5",
                               "2147483648",
                               ", ",
                               "\xff",
                               "\xc3\xa9",
                               "\t",
                               "\n",
                               "\r\n",
                               "<group>",
                               "</group>",
                               "<Parameters>",
                               "</Parameters>",
                               " a=\"1\""};

// Applies 1 to 4 random edits to a copy of the text. Inserts may land at the very end, but erase
// and duplicate need a byte at `at`. For example, with a 10-byte text, `at` falls in 0..10 and
// `span` in 1..10, and `at` = 10 makes those two a no-op.
std::string mutate(std::string text, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 5);
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < steps; ++i) {
        // Position and span are drawn before the kind, so every step uses the same draws whichever
        // edit follows. An empty text gets 0 for both, and only the two insert kinds can grow it.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        const std::size_t span =
            text.empty() ? 0 : 1 + random() % std::min<std::size_t>(16, text.size());
        switch (kind(random)) {
        case 0: // flip a byte
            if (!text.empty()) {
                // Toggles one of the eight bits of a byte picked on its own, not the byte at `at`.
                text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
            }
            break;
        case 1: // random byte
            text.insert(at, 1, static_cast<char>(random() % 256));
            break;
        case 2: // erase
            if (at < text.size()) {
                // `erase` stops at the end of the text when `span` reaches past it.
                text.erase(at, span);
            }
            break;
        case 3: // duplicate a piece
            if (at < text.size()) {
                // `substr` is taken before the insert, so the copy is the text as it was; near the
                // end it is shorter than `span`.
                text.insert(at, text.substr(at, span));
            }
            break;
        default: // token
            // The token count comes from the array's size, so adding an entry needs no other
            // change.
            text.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
            break;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60.0;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // 16 is the length of "-max_total_time=". A value that is not a number reads as 0, which
        // runs the seeds only.
        if (std::strncmp(arg, "-max_total_time=", 16) == 0) {
            seconds = std::atof(arg + 16);
        } else if (arg[0] == '-') {
            continue; // libFuzzer options that do not apply here
        } else if (std::filesystem::is_directory(arg)) {
            // Only the folder's own entries are read, not its subfolders.
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                seeds.push_back(readFile(entry.path()));
            }
        } else {
            seeds.push_back(readFile(arg));
        }
    }
    // One empty seed keeps the pool from being empty, which the modulo on `pool.size()` below
    // relies on.
    if (seeds.empty()) {
        seeds.emplace_back();
    }
    for (const auto& seed : seeds) {
        run(seed);
    }
    // A fixed seed repeats the same mutations for the same seeds, though how many run depends on
    // the time limit.
    std::mt19937 random(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t runs = 0;
    std::vector<std::string> pool = seeds;
    while (std::chrono::steady_clock::now() < end) {
        std::string input = mutate(pool[random() % pool.size()], random);
        run(input);
        ++runs;
        // Keep some mutants as parents so that changes pile up.
        if (runs % 16 == 0 && input.size() < 65536) {
            // The pool stops growing at 256 entries; after that, a kept mutant overwrites a random
            // entry, seeds included.
            if (pool.size() < 256) {
                pool.push_back(std::move(input));
            } else {
                pool[random() % pool.size()] = std::move(input);
            }
        }
    }
    // The run only gets here if the target never aborted.
    std::printf("settings fuzz: %zu mutated inputs, no failure\n", runs);
    return 0;
}
