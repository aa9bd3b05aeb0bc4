#pragma once
// Reads back the scripts the site writes itself (moment blocks, key
// fragments): a cursor that takes what is expected next and says false at
// anything else. Not a JSON reader: only what our writers put there, read
// quickly (a large site has tens of thousands of these files).
#include <cstdint>
#include <string>
#include <string_view>

namespace rectool {

class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    // The characters `s`, as they are.
    bool take(std::string_view s);
    // A whole number of at most 18 digits, with an optional '-'.
    bool number(std::int64_t& value);
    // A JSON string; `value` its text as UTF-8 (a lone surrogate as U+FFFD).
    bool string(std::string& value);
    // A JSON string with no escape in it, as it stands (the postings).
    bool plainString(std::string_view& value);

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace rectool
