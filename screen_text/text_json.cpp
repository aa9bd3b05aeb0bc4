/*
 * Turns texts into JSON and back, with times as milliseconds in memory and as seconds in the JSON.
 */
#include "screen_text/text_json.h"

#include <cmath>

namespace screen_text {

namespace {

double seconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

// Rounds rather than truncates: 1.001 * 1000 falls just below 1001 in a double, and a plain cast
// would lose a millisecond.
std::int64_t milliseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace

nlohmann::json textsJson(const std::vector<ScreenText>& texts) {
    nlohmann::json list = nlohmann::json::array();
    for (const ScreenText& t : texts)
        list.push_back({{"section", t.section},
                        {"start", seconds(t.startMs)},
                        {"end", seconds(t.endMs)},
                        {"text", t.text},
                        {"box", {t.box.x, t.box.y, t.box.width, t.box.height}}});
    return nlohmann::json{{"texts", std::move(list)}};
}

std::vector<ScreenText> textsFromJson(const nlohmann::json& json) {
    std::vector<ScreenText> texts;
    for (const nlohmann::json& t : json.at("texts")) {
        ScreenText s;
        s.section = t.at("section").get<int>();
        s.startMs = milliseconds(t.at("start").get<double>());
        s.endMs = milliseconds(t.at("end").get<double>());
        s.text = t.at("text").get<std::string>();
        const nlohmann::json& box = t.at("box");
        // A box with fewer than four numbers throws here; numbers after the fourth are ignored.
        s.box = {box.at(0).get<int>(), box.at(1).get<int>(), box.at(2).get<int>(), box.at(3).get<int>()};
        texts.push_back(std::move(s));
    }
    return texts;
}

std::string textsJsonText(const std::vector<ScreenText>& texts, int indent) {
    return textsJson(texts).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace screen_text
