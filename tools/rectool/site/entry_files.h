#pragma once
// An entry's folder in the site (r/ID): its poster and MP4, written as soon as
// the file is surveyed (so that its pictures need not be kept), and its page,
// written once its text is read (the page carries it for its find field; its
// text for the site's search is written by lesson_blocks.h).
#include <atomic>
#include <string>

#include "format/byte_reader.h"
#include "format/image.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

// Sets e.mp4 when the MP4 was made; one that cannot be is one line on
// standard error. Throws Interrupted when `stop` became true.
void writeEntryPictures(SiteEntry& e, const rec::Image& poster, const std::string& site, bool mp4,
                        const std::atomic<bool>& stop);

// The page, carrying `file` (the bytes as the survey read them, so that the
// page and the catalogue's size and time agree) and the entry's texts.
void writeEntryPage(const SiteEntry& e, rec::Bytes file, const std::string& site);

// The entry's folder in `from` linked into `to`, its page and its text
// (texts.json, the moment blocks) left out: they are written anew.
void linkEntryPictures(const SiteEntry& e, const std::string& from, const std::string& to);

}  // namespace rectool
