// The timing loop of the in-process benchmarks: every piece of work once
// untimed (fonts, caches), then all of them in turns for each run, so that a
// change of the machine's load falls on all of them alike; each gives the
// median, the fastest and the slowest run in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench_timing {

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline std::vector<Spread> spreadMs(int runs, const std::vector<std::function<void()>> &work)
{
    for (const auto &w : work)
        w();
    std::vector<std::vector<double>> times(work.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < work.size(); ++w) {
            const auto start = std::chrono::steady_clock::now();
            work[w]();
            times[w].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<Spread> out;
    for (auto &t : times) {
        std::sort(t.begin(), t.end());
        out.push_back({ t[t.size() / 2], t.front(), t.back() });
    }
    return out;
}

} // namespace bench_timing
