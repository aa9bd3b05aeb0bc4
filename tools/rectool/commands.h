#pragma once
#include <string>
#include <vector>

#include "open_recording.h"

namespace rectool {

using Argv = std::vector<std::string>;

int runInfo(const Argv& args);
int runFrame(const Argv& args);
int runFrames(const Argv& args);
int runAudio(const Argv& args);
int runPack(const Argv& args);
int runBundle(const Argv& args);
int runExport(const Argv& args);
int runThumbs(const Argv& args);
int runThumbnail(const Argv& args);
int runSite(const Argv& args);
// rectool's commands that rectool-media does: `command` with its arguments, run there.
int runInMediaProgram(const char* command, const Argv& args);

}  // namespace rectool
