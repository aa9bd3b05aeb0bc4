#pragma once
// A small command-line reader for rectool's sub-commands: positional arguments
// and "--name value" / "--flag" options.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/rectool/common/errors.h"

namespace rectool {

using Argv = std::vector<std::string>;

class Args {
public:
    // `valued` names the options that take a value, `flags` those that do not.
    Args(const std::vector<std::string>& argv, const std::set<std::string>& valued, const std::set<std::string>& flags);

    const std::vector<std::string>& positional() const { return positional_; }
    std::string onlyPositional(const char* what) const;
    bool flag(const std::string& name) const { return flags_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    std::string required(const std::string& name) const;
    int intValue(const std::string& name, int fallback) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

int parseNumber(const std::string& text, const std::string& what);

}  // namespace rectool
