#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace corvale {

// The value at fraction `p` (0 to 1) of the sorted times: the nearest rank
// below, so the median of an even count is the lower middle.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace corvale
