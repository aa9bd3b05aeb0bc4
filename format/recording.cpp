#include "format/recording.h"

#include <variant>

#include "format/text_encoding.h"

namespace rec {
namespace {

// A message about the file, naming it when it has a name.
std::string about(const std::string& name, const std::string& message) {
    return name.empty() ? message : name + ": " + message;
}

Error noRecording(const std::string& name, const std::string& reason) {
    return Error::notARecording((name.empty() ? "the file" : name) + " holds no recording", reason);
}

}  // namespace

// Where the bytes live: a mapping of the file, or a buffer of its own.
struct Recording::Storage {
    std::variant<MappedFile, std::vector<std::uint8_t>> bytes;
    Bytes span() const {
        if (auto* m = std::get_if<MappedFile>(&bytes)) return m->bytes();
        const auto& v = std::get<std::vector<std::uint8_t>>(bytes);
        return {v.data(), v.size()};
    }
};

Result<Recording> Recording::open(const std::string& path) {
    auto file = MappedFile::open(path);
    if (!file) return file.failure();
    return fromFile(std::move(*file), path);
}

Result<Recording> Recording::fromFile(MappedFile file, const std::string& name) {
    auto storage = std::make_shared<Storage>();
    storage->bytes = std::move(file);
    return read(std::move(storage), name);
}

Result<Recording> Recording::fromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    if (bytes.size() > 0x7FFFFFFF) return Error{about(name, "larger than 2 GiB, which no player file can be")};
    auto storage = std::make_shared<Storage>();
    storage->bytes = std::move(bytes);
    return read(std::move(storage), name);
}

Result<Recording> Recording::read(std::shared_ptr<const Storage> storage, const std::string& name) {
    Recording r;
    r.storage_ = std::move(storage);
    r.name_ = name;
    const Bytes bytes = r.storage_->span();
    auto layout = locateSections(bytes);
    if (layout.noRecording()) return noRecording(name, layout.error());
    if (!layout) return Error{about(name, layout.error())};
    r.layout_ = std::move(*layout);
    r.sections_.reserve(static_cast<std::size_t>(r.layout_.sectionCount()));
    for (int i = 0; i < r.layout_.sectionCount(); ++i) r.sections_.push_back(readSection(bytes, r.layout_, i));
    // A multi-section player is known by its tag, so a section that does not
    // read is damage. A single-section player has no tag: its tail's numbers
    // and stream header say whether a recording is there at all; past them a
    // section that does not read is damage, kept with its reason.
    if (r.sections_[0].noRecording()) return noRecording(name, r.sections_[0].error());
    return r;
}

std::optional<std::string> Recording::problem() const {
    for (const Result<Section>& s : sections_)
        if (!s) return about(name_, s.error());
    return std::nullopt;
}

const Section& Recording::section(int index) const {
    if (index < 0 || index >= sectionCount())
        throw FormatError("section " + std::to_string(index) + " does not exist (the player has " +
                          std::to_string(sectionCount()) + ")");
    const Result<Section>& s = sections_[static_cast<std::size_t>(index)];
    if (!s) throw FormatError(s.error());
    return *s;
}

Bytes Recording::bytes() const {
    return storage_ ? storage_->span() : Bytes{};
}

std::string Recording::caption(int index) const {
    if (!layout_.multiSection || index < 0 || index >= sectionCount()) return {};
    return gbToUtf8(layout_.sections[static_cast<std::size_t>(index)].caption);
}

}  // namespace rec
