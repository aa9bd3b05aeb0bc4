#include "player/pace_options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace player {

double nextRateStep(double rate, int direction) {
    if (direction > 0) {
        for (double step : kRateSteps)
            if (step > rate + 1e-9) return step;
    } else {
        for (auto it = kRateSteps.rbegin(); it != kRateSteps.rend(); ++it)
            if (*it < rate - 1e-9) return *it;
    }
    return rate;
}

namespace {

// A plain decimal number such as "1.5", "2" or ".5": no sign, exponent,
// spaces or words ("inf"). strtod, because the page's C++ library has no
// from_chars for doubles; the command lines are read before Qt sets the locale.
std::optional<double> plainDecimal(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseRate(std::string_view text) {
    if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) text.remove_suffix(1);
    const auto rate = plainDecimal(text);
    if (!rate || *rate < kMinRate || *rate > kMaxRate) return std::nullopt;
    return rate;
}

std::optional<std::int64_t> parseIdleSeconds(std::string_view text) {
    const auto seconds = plainDecimal(text);
    if (!seconds || !(*seconds >= 0.1) || *seconds > 3600) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*seconds * 1000));
}

std::string rateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%g×", rate);
    return text;
}

}  // namespace player
