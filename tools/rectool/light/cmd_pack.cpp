// rectool pack: a player file from a description.
#include "tools/rectool/common/args.h"
#include "tools/rectool/light/light_commands.h"
#include "tools/rectool/light/pack_description.h"

namespace rectool {

int runPack(const Argv& argv) {
    Args args(argv, {"-o"}, {});
    packFromDescription(args.onlyPositional("DESCRIPTION.json"), args.required("-o"));
    return 0;
}

}  // namespace rectool
