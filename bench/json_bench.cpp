// How the codec's two comparisons scale on a large object (an agent's settings file can hold tens
// of thousands of keys, and connect and disconnect compare it). Prints the time of sameForm
// (equal and written the same way) against == on one object of 30,000 keys in the opposite
// order, and their ratio: both look keys up through an index, so the ratio stays near 1.
// Usage: tarnwell-json-bench [keys] [repetitions]  (defaults: 30000, 20)

#include "core/JSONValue.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tarnwell::core;
using Clock = std::chrono::steady_clock;

namespace {

int argument(int argc, char** argv, int index, int fallback)
{
    int value = fallback;
    if (argc > index) {
        std::from_chars(argv[index], argv[index] + std::strlen(argv[index]), value);
    }
    return std::max(1, value);
}

} // namespace

int main(int argc, char** argv)
{
    const int keys = argument(argc, argv, 1, 30000);
    const int repetitions = argument(argc, argv, 2, 20);
    std::vector<JSONObject::Member> forward;
    std::vector<JSONObject::Member> backward;
    for (int i = 0; i < keys; ++i) {
        forward.emplace_back("hook-" + std::to_string(i), JSONValue(i));
        backward.emplace_back("hook-" + std::to_string(keys - 1 - i), JSONValue(keys - 1 - i));
    }
    const JSONValue a(JSONObject{forward});
    const JSONValue b(JSONObject{backward});

    // Interleaved, so both see the same machine.
    Clock::duration equalTime{};
    Clock::duration sameFormTime{};
    int agreed = 0;
    for (int i = 0; i < repetitions; ++i) {
        auto t0 = Clock::now();
        agreed += a == b ? 1 : 0;
        equalTime += Clock::now() - t0;
        t0 = Clock::now();
        agreed += sameForm(a, b) ? 1 : 0;
        sameFormTime += Clock::now() - t0;
    }
    const auto millis = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / repetitions;
    };
    std::printf("%d keys, %d repetitions, %d of %d comparisons equal\n", keys, repetitions, agreed,
                2 * repetitions);
    std::printf("==        %10.3f ms\n", millis(equalTime));
    std::printf("sameForm  %10.3f ms\n", millis(sameFormTime));
    std::printf("  ratio sameForm / ==  %6.2f x\n", millis(sameFormTime) / millis(equalTime));
    return 0;
}
