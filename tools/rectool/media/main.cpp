// rectool-media: rectool's commands that draw texts with QtGui and encode
// with FFmpeg (export, thumbs, site) and reads the text on screen (text). rectool runs it in its own place, with
// its own arguments.
#include "tools/rectool/common/command_line.h"
#include "tools/rectool/media/media_commands.h"

int main(int argc, char** argv) {
    using namespace rectool;
    return runCommandLine(argc, argv,
                          {{"export", runExport}, {"thumbs", runThumbs}, {"site", runSite}, {"text", runText}});
}
