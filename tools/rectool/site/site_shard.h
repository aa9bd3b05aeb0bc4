#pragma once
// One of N shares of an archive, so that several machines build a site each
// and one merges them. A file's share follows from its path relative to the
// folder it was found under, so hosts that mount the archive in different
// places agree on it.
#include <cstdint>
#include <string>
#include <string_view>

namespace rectool {

struct Shard {
    int index = 1, count = 1;  // 1 <= index <= count
};

// "K/N"; throws UsageError for anything else.
Shard parseShard(const std::string& text);

// FNV-1a, 64 bits: the same on every host, build and run (std::hash is not).
std::uint64_t pathHash(std::string_view path);

bool inShard(std::string_view relativePath, const Shard& shard);

}  // namespace rectool
