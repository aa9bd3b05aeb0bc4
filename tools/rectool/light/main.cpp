// rectool: inspect, extract from, write and publish self-playing screen
// recordings. The commands that need QtGui and FFmpeg run in rectool-media.
#include "tools/rectool/common/command_line.h"
#include "tools/rectool/light/light_commands.h"

int main(int argc, char** argv) {
    using namespace rectool;
    return runCommandLine(argc, argv,
                          {{"info", runInfo},
                           {"frame", runFrame},
                           {"frames", runFrames},
                           {"audio", runAudio},
                           {"pack", runPack},
                           {"bundle", runBundle},
                           {"thumbnail", runThumbnail},
                           {"export", [](const Argv& a) { return runInMediaProgram("export", a); }},
                           {"thumbs", [](const Argv& a) { return runInMediaProgram("thumbs", a); }},
                           {"site", [](const Argv& a) { return runInMediaProgram("site", a); }},
                           {"text", [](const Argv& a) { return runInMediaProgram("text", a); }}});
}
