#include "tools/rectool/publish/recording_title.h"

#include <filesystem>

#include "format/text_encoding.h"

namespace rectool {

std::string recordingTitle(const OpenRecording& r, const std::string& path) {
    if (r.layout().sectionCount() > 0) {
        try {
            const std::string& title = r.recording->section(0).options.title;
            if (!title.empty()) return title;
        } catch (const rec::FormatError&) {
            // a first section that does not read has no title to give
        }
        const std::string caption = r.recording->caption(0);
        if (!caption.empty()) return caption;
    }
    return rec::fileNameText(std::filesystem::path(path).filename().string());
}

}  // namespace rectool
