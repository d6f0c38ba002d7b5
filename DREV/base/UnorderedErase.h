#pragma once
// Removing one entry from a vector whose order does not matter: the last entry moves into the
// gap. Positions past the end and empty vectors are left alone.
#include <cstddef>
#include <utility>
#include <vector>

namespace DREV {

template <typename T, typename A>
void UnorderedEraseAt(std::vector<T, A>& v, std::size_t index) {
  if (index >= v.size()) return;
  if (index + 1 != v.size()) v[index] = std::move(v.back());
  v.pop_back();
}

template <typename T, typename A>
void UnorderedErase(std::vector<T, A>& v, typename std::vector<T, A>::iterator position) {
  if (position == v.end()) return;
  UnorderedEraseAt(v, static_cast<std::size_t>(position - v.begin()));
}

}  // namespace DREV
