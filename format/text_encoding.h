#pragma once
// Texts in recordings are single-byte GB2312 strings in fixed-width fields. They
// are kept as the stored bytes; these helpers convert them for display.
#include <string>
#include <string_view>

#include "byte_reader.h"

namespace rec {

// The text of a fixed-width field: its bytes up to the first NUL or the field's end.
std::string fieldText(Bytes field);

// GB2312 bytes to UTF-8, read as GB18030 (which contains GB2312). Bytes that do
// not convert become U+FFFD; the result is always valid UTF-8.
std::string gbToUtf8(std::string_view gb);

// UTF-8 to GB18030 bytes, for writing recordings; characters that have no
// encoding become '?'.
std::string utf8ToGb(std::string_view utf8);

}  // namespace rec
