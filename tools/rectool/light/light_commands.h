#pragma once
// The commands of rectool itself, which links only the recording library and
// starts in milliseconds.
#include "tools/rectool/common/args.h"

namespace rectool {

int runInfo(const Argv& args);
int runFrame(const Argv& args);
int runFrames(const Argv& args);
int runAudio(const Argv& args);
int runPack(const Argv& args);
int runBundle(const Argv& args);
int runThumbnail(const Argv& args);
// rectool's commands that rectool-media does: `command` with its arguments, run there.
int runInMediaProgram(const char* command, const Argv& args);

}  // namespace rectool
