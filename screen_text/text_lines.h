#pragma once
// Tidying the lines the reader gives back: Tesseract puts a space between
// Chinese characters, which Chinese text never has, and reads noise (icons,
// borders) as lines of punctuation.
#include <string>

namespace screen_text {

// The line without surrounding white space and without any space standing
// between two CJK characters (ideographs, their punctuation, full-width forms).
// Text that is not valid UTF-8 has its bad bytes replaced by U+FFFD.
std::string tidyLine(const std::string& line);

// True when the line holds a letter, a digit or an ideograph.
bool hasReadableCharacter(const std::string& line);

// True when `line` could have grown from `piece` by typing: spaces and letter
// case aside, `piece` is part of `line`, or its start with the last two
// characters changed (the slip mended, the letter half read at the cut).
bool grewFrom(const std::string& piece, const std::string& line);

}  // namespace screen_text
