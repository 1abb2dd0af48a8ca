#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vombra::bench {

// The value at the fraction (0..1) of the sorted samples, by the nearest rank; 0 without
// samples. Percentile({3, 1, 2}, 0.5) == 2.
inline double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

}  // namespace vombra::bench
