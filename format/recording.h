#pragma once
// One player file opened for reading: its bytes (mapped from a path, or held
// in memory), where its sections lie, and every section's blocks read and
// checked once. Everything that plays or inspects a recording starts here:
// the player's check and its playback core, rectool, the export and the
// browser player. The frame records are checked as they are read.
//
// Opening fails when the sections cannot be located, and holds no recording
// when a file without the tag has a tail or stream header that is not a
// recording's. A section whose blocks do not read keeps what is wrong with it
// (a single section too): the player plays only a recording without such a
// problem (every section can be switched to), while rectool still reads the
// good sections of a damaged file.
//
// The bytes never move while the Recording lives (moving it keeps them where
// they are), so spans taken from bytes() stay valid as long as it does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/container.h"
#include "format/format_error.h"
#include "format/mapped_file.h"
#include "format/section.h"

namespace rec {

class Recording {
public:
    // Maps the file at `path`; an error names the path and what is wrong.
    static Result<Recording> open(const std::string& path);
    // A file mapped already; `name` stands for it in messages.
    static Result<Recording> fromFile(MappedFile file, const std::string& name);
    // The bytes of a player file held in memory; `name` stands for the file in
    // messages (none when empty).
    static Result<Recording> fromBytes(std::vector<std::uint8_t> bytes, const std::string& name);

    Bytes bytes() const;
    const std::string& name() const { return name_; }
    const PlayerLayout& layout() const { return layout_; }
    bool multiSection() const { return layout_.multiSection; }
    int sectionCount() const { return layout_.sectionCount(); }
    // The first section that does not read, as one line naming the file and
    // what is wrong; empty when every section reads.
    std::optional<std::string> problem() const;
    // Section `index`; throws FormatError when it does not exist or does not read.
    const Section& section(int index) const;
    // The section's caption in the section table (UTF-8); empty for a
    // single-section player or an index out of range.
    std::string caption(int index) const;

private:
    struct Storage;
    static Result<Recording> read(std::shared_ptr<const Storage> storage, const std::string& name);

    std::shared_ptr<const Storage> storage_;
    std::string name_;
    PlayerLayout layout_;
    std::vector<Result<Section>> sections_;
};

}  // namespace rec
