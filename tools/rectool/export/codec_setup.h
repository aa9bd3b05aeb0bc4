#pragma once
// Which encoders each container gets, and how they are set up.
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/encode_settings.h"

namespace rectool {

// The container's format name for libavformat.
const char* formatName(const EncodeSettings& settings);

// An opened video encoder for the settings. Its frames may be larger than the
// picture (see codec_setup.cpp); time base 1/1000, 1/fps, or 1/100 for GIF.
av::CodecContextPtr openVideoEncoder(const EncodeSettings& settings, bool globalHeader);

// An opened audio encoder for the settings' sound (none for GIF).
av::CodecContextPtr openAudioEncoder(const EncodeSettings& settings, bool globalHeader);

}  // namespace rectool
