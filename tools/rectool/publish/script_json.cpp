#include "tools/rectool/publish/script_json.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace rectool {

std::string scriptJson(std::string_view json) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(e.what());
    }
    // '<' occurs only inside strings, where \u003c means the same.
    const std::string ascii = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(ascii.size());
    for (const char c : ascii) {
        if (c == '<') out += "\\u003c";
        else out += c;
    }
    return out;
}

}  // namespace rectool
