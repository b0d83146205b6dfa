// Weighted picks, as the drop tables and the lucky wheel make them: walk the weights in order
// with a running sum and take the first entry whose sum exceeds the draw.
#pragma once

#include <vector>

// The index picked by `draw` (0 <= draw < sum of weights); -1 when no running sum exceeds it,
// which only weights that are not all positive allow.
inline int WeightedPick(const std::vector<int>& weights, int draw) {
    long long sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (draw < sum) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
