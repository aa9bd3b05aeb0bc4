#pragma once
// An entry's folder in the site (r/ID): its poster and MP4, written as soon as
// the file is surveyed (so that its pictures need not be kept), and its page,
// written once its text is read (the page carries it for its find field).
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

// The entry's folder in `from` linked into `to`, its page left out (it is
// written anew: writing over a link would change the other site's page).
void linkEntryPictures(const SiteEntry& e, const std::string& from, const std::string& to);

}  // namespace rectool
