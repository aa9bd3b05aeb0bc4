#pragma once
// The postings of many keys held in memory while an index is built: each
// key once (a number, search_keys.h) with a sorted vector of its block ids,
// found through an open-addressing table. Ten million moments give some
// hundred million postings: a map of strings to vectors of strings would
// take many times the memory and time.
#include <cstdint>
#include <vector>

#include "tools/rectool/site/search_keys.h"

namespace rectool {

class KeyPostings {
public:
    // Ids are added in ascending order; the same id again for a key is kept once.
    void add(SearchKey key, std::uint32_t id);

    std::size_t size() const { return keys_.size(); }
    SearchKey key(std::size_t i) const { return keys_[i]; }
    const std::vector<std::uint32_t>& ids(std::size_t i) const { return ids_[i]; }
    // The i-th key's ids, handed over (the table is being emptied).
    std::vector<std::uint32_t> takeIds(std::size_t i) { return std::move(ids_[i]); }

private:
    std::uint32_t place(SearchKey key);
    void grow();

    std::vector<SearchKey> slotKeys_;  // 0: empty
    std::vector<std::uint32_t> slotIndex_;
    std::vector<SearchKey> keys_;
    std::vector<std::vector<std::uint32_t>> ids_;
};

}  // namespace rectool
