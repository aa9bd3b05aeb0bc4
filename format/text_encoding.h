#pragma once
// Texts in recordings are single-byte GB2312 strings in fixed-width fields. They
// are kept as the stored bytes; these helpers convert them for display.
#include <string>
#include <string_view>

#include "format/byte_reader.h"

namespace rec {

// The text of a fixed-width field: its bytes up to the first NUL or the field's end.
std::string fieldText(Bytes field);

// GB2312 bytes to UTF-8, read as GB18030 (which contains GB2312). Bytes that do
// not convert become U+FFFD; the result is always valid UTF-8.
std::string gbToUtf8(std::string_view gb);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view bytes);

// A file name's bytes as text to show: UTF-8 as it is; else GB18030, as names
// copied from Chinese Windows come, when every byte reads so; else UTF-8 with
// U+FFFD for each byte that does not read. The result is always valid UTF-8.
std::string fileNameText(std::string_view bytes);

// UTF-8 to GB18030 bytes, for writing recordings; characters that have no
// encoding become '?'.
std::string utf8ToGb(std::string_view utf8);

}  // namespace rec
