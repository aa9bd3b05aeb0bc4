#pragma once
// A lesson's text in its folder (r/ID): texts.json, the texts as read
// (screen_text's JSON form, text_json.h), and its moments cut into blocks
// (moment_blocks.h), written when the text is read and linked from run to
// run and into merged sites with the folder.
#include <string>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

inline constexpr const char* kTextsFile = "texts.json";

// For an entry read for text and not yet indexed: writes its texts.json
// (when its texts are to be written, else reads it from its folder) and its
// moment blocks in `site`, any older ones removed, and sets its block count
// (e.blocks, the first id still to be given). An entry whose texts.json is
// missing or damaged loses its text, to be read again on the next run.
void writeLessonBlocks(SiteEntry& e, const std::string& site);

}  // namespace rectool
