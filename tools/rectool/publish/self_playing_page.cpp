/*
 * Fills the browser player's page template with a recording and what surrounds it. The caller
 * first chooses how the player's script comes, carried or loaded, and hands that markup in with
 * the rest. The recording, and a carried script, go through embedBytes, which yields a text and
 * its kinds; both must reach the page, since the text alone does not tell a line feed from a CR or
 * a '<'.
 */
#include "tools/rectool/publish/self_playing_page.h"

#include <zlib.h>

#include <stdexcept>

#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/publish/html_text.h"
#include "tools/rectool/publish/script_json.h"
#include "tools/rectool/publish/web_player_files.h"

namespace rectool {
namespace {

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    // Window bits of 15 are zlib's largest window, and the 16 added asks for a gzip header and
    // trailer instead of zlib's own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    // deflateBound gives the largest size the result can have, so a single deflate call with
    // Z_FINISH is enough and no loop is needed.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    // The count is read while the stream is still open, and the stream is closed before the result
    // is tested, so that the throw below does not leak it.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: the output did not fit");
    return out;
}

}  // namespace

std::string carriedPlayerScript() {
    // The kinds are base64, which has no quote or markup character, so they can stand in the
    // attribute unescaped.
    const EmbeddedBytes script = embedBytes(gzip(readWholeFile(webPlayerFile("recplay-player.js"))));
    return "<script type=\"application/octet-stream\" id=\"recplay-script\" data-kinds=\"" + script.kinds + "\">" +
           script.text + "</script>";
}

std::string loadedPlayerScript(const std::string& url) {
    return "<script src=\"" + htmlText(url) + "\"></script>";
}

std::string selfPlayingPage(const SelfPlayingPage& p) {
    const std::vector<std::uint8_t> page = readWholeFile(webPlayerFile("recplay-standalone.html"));
    EmbeddedBytes recording = embedBytes(p.recording);
    // fillTemplate takes pointers to changeable strings, so these are copies that live until it
    // returns. Only the title and the poster's URL are escaped here; nav, aside, options, script
    // and policy go in as given and must already suit their place in the page.
    std::string title = htmlText(p.title), poster = htmlText(p.poster), nav = p.nav, aside = p.aside;
    std::string options = p.options, script = p.playerScript, policy = p.policy;
    // Data, never run: the page's policy has nothing to allow for it. The page
    // is windows-1252 (its recording travels as bytes a character), so the
    // texts' Chinese goes as \uXXXX.
    std::string texts = p.textIndex.empty() ? std::string()
                                            : "<script type=\"application/json\" id=\"recplay-texts\">" +
                                                  scriptJson(p.textIndex, PageCharset::Windows1252) + "</script>";
    return fillTemplate(std::string(page.begin(), page.end()), {{"POLICY", &policy},
                                                                {"TITLE", &title},
                                                                {"NAV", &nav},
                                                                {"ASIDE", &aside},
                                                                {"POSTER", &poster},
                                                                {"OPTIONS", &options},
                                                                {"TEXTS", &texts},
                                                                {"PLAYER_SCRIPT", &script},
                                                                {"RECORDING", &recording.text},
                                                                {"RECORDING_KINDS", &recording.kinds}});
}

}  // namespace rectool
