/*
 * Gathers block ids by key through a hash table with linear probing. The slots hold keys and
 * indexes into keys_ and ids_, so growing rebuilds the slots and leaves the postings in place. Key
 * 0 marks an empty slot and so must not be added.
 */
#include "tools/rectool/site/key_postings.h"

namespace rectool {

namespace {

std::size_t slotOf(SearchKey key, std::size_t mask) {
    key ^= key >> 33;  // splitmix64's finish
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & mask;
}

}  // namespace

void KeyPostings::grow() {
    const std::size_t capacity = slotKeys_.empty() ? 1024 : slotKeys_.size() * 2;
    slotKeys_.assign(capacity, 0);
    slotIndex_.assign(capacity, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        std::size_t s = slotOf(keys_[i], capacity - 1);
        while (slotKeys_[s]) s = (s + 1) & (capacity - 1);
        slotKeys_[s] = keys_[i];
        slotIndex_[s] = static_cast<std::uint32_t>(i);
    }
}

std::uint32_t KeyPostings::place(SearchKey key) {
    // At most half the slots are used, so probing meets an empty one: with 512 keys held, the next
    // call grows 1024 slots to 2048.
    if ((keys_.size() + 1) * 2 > slotKeys_.size()) grow();
    const std::size_t mask = slotKeys_.size() - 1;
    for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
        if (slotKeys_[s] == key) return slotIndex_[s];
        if (!slotKeys_[s]) {
            slotKeys_[s] = key;
            slotIndex_[s] = static_cast<std::uint32_t>(keys_.size());
            keys_.push_back(key);
            ids_.emplace_back();
            return slotIndex_[s];
        }
    }
}

void KeyPostings::add(SearchKey key, std::uint32_t id) {
    std::vector<std::uint32_t>& ids = ids_[place(key)];
    // Comparing with the last id alone works because ids come in ascending order.
    if (ids.empty() || ids.back() != id) ids.push_back(id);
}

}  // namespace rectool
