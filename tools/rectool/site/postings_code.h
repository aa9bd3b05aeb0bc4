#pragma once
// A key's postings (the ids of the blocks holding it: ascending, no
// repeats) as the fragment files write them, the shorter of
//   "d" + base64url (no padding) of the ids' LEB128 varints as deltas (the
//       first id itself, then each minus the one before): a rare key;
//   "b" + the first id in base 36 + ":" + base64url of a bitmap, bit i (the
//       lowest first in each byte) for id first+i, the last byte holding the
//       last id: a key of most blocks in a stretch;
// "d" on a tie.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rectool {

std::string encodePostings(const std::vector<std::uint32_t>& ids);  // ids not empty
// What encodePostings' text takes, without writing it.
std::size_t encodedPostingsSize(const std::vector<std::uint32_t>& ids);

// Appends the ids to `ids`; false (and `ids` as it was) when `text` is not
// such postings, or its ids pass 2^32 - 1 or do not ascend.
bool decodePostings(std::string_view text, std::vector<std::uint32_t>& ids);

}  // namespace rectool
