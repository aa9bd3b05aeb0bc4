#pragma once
// The commands of rectool-media, which draws texts with QtGui and encodes
// with FFmpeg; rectool hands them over with their arguments.
#include "tools/rectool/common/args.h"

namespace rectool {

int runExport(const Argv& args);
int runThumbs(const Argv& args);
int runSite(const Argv& args);
int runText(const Argv& args);

}  // namespace rectool
