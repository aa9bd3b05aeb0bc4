// Bytes carried as the text of a windows-1252 page come back as they went in,
// once the HTML parser has done what it does to such text; titles read right
// in any encoding.
#include "tools/rectool/publish/html_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace rectool {
namespace {

// What the parser leaves of a script element's text, byte for byte (NUL
// arrives as U+FFFD, which the page reads as 0 again): CR LF and a lone CR
// become LF; the text must not hold "</" or "<!" (which could end it).
std::string parsed(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(EmbeddedBytes, ComeBackAsTheyWentIn) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(1 << 16);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> every(256);
    for (int i = 0; i < 256; ++i) every[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::string awkward = "\r\n\r\r\n\n</script><!-- <script>\r</SCRIPT >x<<//<!<";
    for (const std::vector<std::uint8_t>& bytes :
         {noise, every, std::vector<std::uint8_t>(awkward.begin(), awkward.end()), std::vector<std::uint8_t>{}}) {
        const EmbeddedBytes e = embedBytes(bytes);
        EXPECT_EQ(e.text.find('\r'), std::string::npos);
        EXPECT_EQ(e.text.find("</"), std::string::npos);
        EXPECT_EQ(e.text.find("<!"), std::string::npos);
        EXPECT_EQ(e.kinds.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(embeddedBytes(parsed(e.text), e.kinds), bytes);
    }
    // Compressed data costs its size and a fraction of a percent more.
    const EmbeddedBytes e = embedBytes(noise);
    EXPECT_EQ(e.text.size(), noise.size());
    EXPECT_LT(e.kinds.size(), noise.size() / 200);
}

// RFC 4648's vectors, and text that is not base64.
TEST(HtmlText, Base64BothWays) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : vectors) {
        const std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
        EXPECT_EQ(base64(b), text);
        EXPECT_EQ(fromBase64(text), b) << text;
    }
    EXPECT_EQ(dataUrl("image/png", {'f', 'o'}), "data:image/png;base64,Zm8=");
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg=a", "Zm9v!A==", "Zg==Zg==", "Zm 9"})
        EXPECT_FALSE(fromBase64(bad)) << bad;
}

TEST(HtmlText, MarkupAndAllBeyondAsciiAreReferences) {
    EXPECT_EQ(htmlText("录像 <a & \"b\">"), "&#x5F55;&#x50CF; &lt;a &amp; &quot;b&quot;&gt;");
    EXPECT_EQ(htmlText("a\xff"
                       "b\xe5\xbd"),
              "a&#xFFFD;b&#xFFFD;&#xFFFD;");  // broken UTF-8
}

}  // namespace
}  // namespace rectool
