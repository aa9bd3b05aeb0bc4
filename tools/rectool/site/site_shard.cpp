/*
 * Divides an archive by path hash, so that each path falls into exactly one of the N shares;
 * inShard divides by the count and so relies on parseShard having refused zero.
 */
#include "tools/rectool/site/site_shard.h"

#include <charconv>

#include "tools/rectool/common/errors.h"

namespace rectool {

namespace {

bool wholeNumber(std::string_view text, int& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;  // no sign, no space
    // An overflowing number fails through ec, and trailing text, as in 2x, through the end
    // pointer.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

Shard parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    Shard s;
    if (slash == std::string::npos || !wholeNumber(std::string_view(text).substr(0, slash), s.index) ||
        !wholeNumber(std::string_view(text).substr(slash + 1), s.count) || s.index < 1 || s.index > s.count)
        throw UsageError("--shard takes K/N with 1 <= K <= N, such as 2/4, not '" + text + "'");
    return s;
}

std::uint64_t pathHash(std::string_view path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

bool inShard(std::string_view relativePath, const Shard& shard) {
    // With 2/4 the share takes the hashes whose remainder by 4 is 1: K counts from 1, remainders
    // from 0.
    return pathHash(relativePath) % static_cast<std::uint64_t>(shard.count) ==
           static_cast<std::uint64_t>(shard.index - 1);
}

}  // namespace rectool
