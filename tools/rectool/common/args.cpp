/*
 * Sorts a command's words into positionals, options with a value and plain flags in one pass, then
 * answers lookups from those three stores. The caller's two sets decide which options exist, and a
 * word that breaks the rules is reported by throwing UsageError.
 */
#include "tools/rectool/common/args.h"

#include <cctype>
#include <charconv>

namespace rectool {

Args::Args(const std::vector<std::string>& argv, const std::set<std::string>& valued,
           const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A lone - and a word such as -5 count as positional; -o or --json must be in one of the
        // sets.
        if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1])))) {
            if (valued.count(a)) {
                if (i + 1 >= argv.size()) throw UsageError(a + " needs a value");
                // The next word is taken whatever it looks like, so --section -1 stores -1; a
                // repeated option keeps its last value.
                values_[a] = argv[++i];
            } else if (flags.count(a)) {
                flags_.insert(a);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::string Args::onlyPositional(const char* what) const {
    if (positional_.size() != 1) throw UsageError(std::string("expected one ") + what);
    return positional_[0];
}

std::optional<std::string> Args::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Args::required(const std::string& name) const {
    auto v = value(name);
    if (!v) throw UsageError(name + " is required");
    return *v;
}

int Args::intValue(const std::string& name, int fallback) const {
    auto v = value(name);
    return v ? parseNumber(*v, name) : fallback;
}

int parseNumber(const std::string& text, const std::string& what) {
    int v = 0;
    // from_chars stops at the first character it can't use: 12x gives 12 with end at the x, so end
    // is checked too. Empty text, a leading space or plus sign, and a value too large for int set
    // ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(what + ": \"" + text + "\" is not a number");
    return v;
}

}  // namespace rectool
