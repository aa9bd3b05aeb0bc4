// rectool thumbnail: a recording's representative picture as a small PNG, for
// file managers (the freedesktop thumbnailer entry calls it).
#include "format/png.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/open_recording.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/light/light_commands.h"
#include "tools/rectool/pictures/poster_picture.h"
#include "tools/rectool/pictures/representative_picture.h"

namespace rectool {

int runThumbnail(const Argv& argv) {
    Args args(argv, {"--size"}, {});
    if (args.positional().size() != 2) throw UsageError("thumbnail takes FILE and OUT.png");
    const std::string& file = args.positional()[0];
    const std::string& out = args.positional()[1];
    const int size = args.intValue("--size", 256);
    if (size < 1 || size > 4096) throw UsageError("--size takes 1 to 4096 pixels");

    // A file without a recording ends here, before anything is written.
    const OpenRecording r = openRecording(file);
    if (auto problem = r.recording->problem()) throw FileError(*problem);
    const std::vector<std::uint8_t> png = rec::encodePng(scaledToFit(representativePicture(r).picture, size));
    writeWholeFile(out, png);
    return 0;
}

}  // namespace rectool
