#pragma once
// Watching at one's own pace, as viewers give it: playback rates (any rate
// from kMinRate to kMaxRate, and the steps the keys and menus move through)
// and the idle limit's seconds.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player {

inline constexpr double kMinRate = 0.25, kMaxRate = 4;
inline constexpr std::array<double, 7> kRateSteps = {0.5, 0.75, 1, 1.25, 1.5, 2, 3};

// The step after `rate` (direction 1) or before it (-1); `rate` itself at the
// end of the steps.
double nextRateStep(double rate, int direction);

// A rate as text: a decimal number from kMinRate to kMaxRate, with an optional
// "x" after it ("1.5", "2x"); empty when it is not one.
std::optional<double> parseRate(std::string_view text);

// "1.5×": a rate as the menus and readouts show it.
std::string rateText(double rate);

// The idle limit as text: seconds from 0.1 to 3600 ("2", "1.5"), in ms; empty
// when it is not that.
std::optional<std::int64_t> parseIdleSeconds(std::string_view text);

}  // namespace player
