// JSON carried in a windows-1252 page as a <script type="application/json">:
// ASCII only, nothing that ends the element, and the same value once parsed.
#include "tools/rectool/publish/script_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rectool {
namespace {

TEST(ScriptJson, IsAsciiWithoutMarkupAndParsesToTheSameValue) {
    const nlohmann::json value = {{"texts",
                                   {{{"text", "</script><img src=x onerror=alert(1)><!--"}},
                                    {{"text", "设置单元格格式 𠀋 é"}},
                                    {{"text", "a\"b\\c\n"}, {"start", 1.25}}}}};
    const std::string carried = scriptJson(value.dump());
    for (const char c : carried) EXPECT_TRUE(c >= 0x20 && c < 0x7f && c != '<') << carried;
    EXPECT_EQ(nlohmann::json::parse(carried), value);
}

TEST(ScriptJson, RefusesWhatIsNotJson) {
    EXPECT_THROW(scriptJson("{\"texts\": ["), std::invalid_argument);
}

}  // namespace
}  // namespace rectool
