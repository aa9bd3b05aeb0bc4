#pragma once
// The picture that stands for a recording in a file manager and on an
// archive's index: the picture at about a tenth of the first section's length,
// or, when that is mostly one colour (a blank screen, a fade), the first key
// frame after it that is not; the cursor drawn where it is. Only the records
// from the key frame before the chosen frame are decoded, so it is quick on a
// long recording.
#include "format/image.h"
#include "tools/rectool/common/open_recording.h"

namespace rectool {

struct RepresentativePicture {
    rec::Image picture;
    int frame = 0;  // of the first section
};

// Throws FileError when the first section or its picture does not read.
RepresentativePicture representativePicture(const OpenRecording& r);

// Nine tenths or more of the picture (sampled) one colour.
bool mostlyOneColour(const rec::Image& picture);

}  // namespace rectool
