#include "app/recording_check.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

#include "format/mapped_file.h"

namespace app {

namespace {

template <class T>
bool readAt(rec::Bytes file, std::uint64_t offset, T& out) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// Where the ELF program ends: the furthest of its headers, segments and
// sections. What lies beyond was appended.
template <class Ehdr, class Phdr, class Shdr>
std::optional<std::uint64_t> elfEnd(rec::Bytes file) {
    Ehdr eh;
    if (!readAt(file, 0, eh)) return std::nullopt;
    std::uint64_t end = sizeof(Ehdr);
    auto reach = [&end](std::uint64_t offset, std::uint64_t size) { end = std::max(end, offset + size); };
    reach(eh.e_phoff, std::uint64_t{eh.e_phnum} * eh.e_phentsize);
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Phdr ph;
        if (eh.e_phentsize < sizeof(Phdr) || !readAt(file, eh.e_phoff + std::uint64_t{i} * eh.e_phentsize, ph))
            return std::nullopt;
        reach(ph.p_offset, ph.p_filesz);
    }
    if (eh.e_shoff != 0) {
        reach(eh.e_shoff, std::uint64_t{eh.e_shnum} * eh.e_shentsize);
        for (unsigned i = 0; i < eh.e_shnum; ++i) {
            Shdr sh;
            if (eh.e_shentsize < sizeof(Shdr) || !readAt(file, eh.e_shoff + std::uint64_t{i} * eh.e_shentsize, sh))
                return std::nullopt;
            if (sh.sh_type != SHT_NOBITS) reach(sh.sh_offset, sh.sh_size);
        }
    }
    return end;
}

std::optional<std::uint64_t> programEnd(rec::Bytes file) {
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
    if (file[EI_CLASS] == ELFCLASS64) return elfEnd<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file);
    if (file[EI_CLASS] == ELFCLASS32) return elfEnd<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file);
    return std::nullopt;
}

}  // namespace

rec::Result<RecordingPtr> checkRecording(const std::string& path) {
    auto recording = rec::Recording::open(path);
    if (!recording) return recording.failure();
    // Every section, so that a switch never meets a broken one.
    if (auto problem = recording->problem()) return rec::Error{*problem};
    return RecordingPtr(std::make_shared<const rec::Recording>(std::move(*recording)));
}

OwnFile inspectOwnFile(const std::string& path) {
    auto file = rec::MappedFile::open(path);
    if (!file) return {};
    // Bytes after the program were put there to be played: that they do not
    // read is worth saying, where plain recplay's own tail means nothing.
    const auto end = programEnd(file->bytes());
    const std::size_t size = file->size();
    auto recording = rec::Recording::fromFile(std::move(*file), path);
    // Past the program's end even a tail that is not a recording's is a
    // damaged one: what the tail's check found is the problem to say.
    std::string problem = recording                 ? recording->problem().value_or("")
                          : recording.noRecording() ? recording.failure().reason
                                                    : recording.error();
    if (problem.empty())
        return {OwnFile::Kind::Recording, {}, std::make_shared<const rec::Recording>(std::move(*recording))};
    if (end && *end < size) return {OwnFile::Kind::Damaged, problem, nullptr};
    return {};
}

}  // namespace app
