// The output appears only complete: under a temporary name beside OUT until
// finish(), nothing at all after a failure or without finish().
#include <sys/stat.h>

#include "tests/rectool/export/export_fixture.h"

namespace exporttest {
namespace {

using rectool::Container;
using rectool::EncodeError;
using rectool::EncodeSettings;
using rectool::VideoEncoder;

TEST(ContainerForPath, ByExtensionInAnyCase) {
    // Only the last extension of the last path component counts: "c.d.MKV" is Mkv, while
    // "a.mp4.txt" and "dir.mp4/file" name no container.
    const std::vector<std::pair<std::string, std::optional<Container>>> cases = {
        {"a.mp4", Container::Mp4},      {"dir/B.WebM", Container::WebM}, {"c.d.MKV", Container::Mkv},
        {"/x/y.gif", Container::Gif},   {"noext", std::nullopt},         {"a.mp4.txt", std::nullopt},
        {"dir.mp4/file", std::nullopt}, {".mkv/", std::nullopt},
    };
    for (const auto& [out, container] : cases) EXPECT_EQ(rectool::containerForPath(out), container) << out;
}

// A GIF gets no sound settings, yet the first test below calls addAudio() for it too and expects
// that to pass without an error.
EncodeSettings settingsFor(Container container) {
    const EncodeSettings s = settings(container, 33, 21);
    return container == Container::Gif ? s : withSound(s, 8000, 1);
}

class OutputFile : public ExportTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Dereferenced unchecked, so each name given to the suite must have a known extension.
    Container container() const { return *rectool::containerForPath(GetParam()); }
};

TEST_P(OutputFile, AppearsOnlyWhenFinishedWithUsualPermissions) {
    // With mask 022 a file of mode 0666 ends as 0644, the permissions expected below. The mask
    // belongs to the whole process, so it is put back afterwards.
    const mode_t oldMask = ::umask(022);
    {
        VideoEncoder encoder(path(GetParam()), settingsFor(container()));
        encoder.addPicture(screen(33, 21, 0), 0);
        const auto samples = sound(800, 1);
        encoder.addAudio(samples.data(), 800);
        EXPECT_FALSE(fs::exists(path(GetParam())));
        encoder.finish(100);
    }
    ::umask(oldMask);
    EXPECT_EQ(files(), std::vector<std::string>{GetParam()});
    EXPECT_EQ(fs::status(path(GetParam())).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_P(OutputFile, WithoutFinishLeavesNothing) {
    {
        VideoEncoder encoder(path(GetParam()), settingsFor(container()));
        encoder.addChapter(0, 50, "one");
        for (int i = 0; i < 3; ++i) encoder.addPicture(screen(33, 21, i), i * 40);
        // Something must exist while encoding, or the empty folder after the scope would prove
        // nothing about the destructor's cleaning up.
        EXPECT_FALSE(files().empty());
    }
    EXPECT_TRUE(files().empty());
}

TEST_P(OutputFile, UnwritableFolderThrowsOutputErrorAndLeavesNothing) {
    std::ofstream(path("plain")) << "a file, not a folder";
    // Two ways for a parent to be unusable: it does not exist, or it is a regular file. Both must
    // fail in the constructor, not at the first write.
    for (const std::string& out : {path("missing/") + GetParam(), path("plain/") + GetParam()}) {
        try {
            VideoEncoder encoder(out, settingsFor(container()));
            ADD_FAILURE() << out << " was opened";
        } catch (const EncodeError& e) {
            EXPECT_EQ(e.kind(), EncodeError::Kind::Output) << e.what();
            EXPECT_EQ(e.status(), 2);
            EXPECT_NE(std::string(e.what()).find(out), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(files(), std::vector<std::string>{"plain"});
}

TEST_P(OutputFile, FailedRenameThrowsOutputErrorAndLeavesNothing) {
    // OUT is a folder: everything writes, only putting the file in place fails.
    fs::create_directory(path(GetParam()));
    {
        VideoEncoder encoder(path(GetParam()), settingsFor(container()));
        encoder.addPicture(screen(33, 21, 0), 0);
        // Caught by hand, not with EXPECT_THROW, because the kind of the error is checked as well.
        try {
            encoder.finish(100);
            ADD_FAILURE() << "finished onto a folder";
        } catch (const EncodeError& e) {
            EXPECT_EQ(e.kind(), EncodeError::Kind::Output) << e.what();
        }
        // A failed finish() still closes the encoder: adding to it is then the caller's mistake, a
        // logic_error and not an EncodeError.
        EXPECT_THROW(encoder.addPicture(screen(33, 21, 1), 200), std::logic_error);
    }
    EXPECT_EQ(files(), std::vector<std::string>{GetParam()});
    // The folder must be neither replaced nor used as a place to put the file.
    EXPECT_TRUE(fs::is_empty(path(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Containers, OutputFile, ::testing::Values("out.mp4", "out.webm", "out.mkv", "out.gif"),
                         [](const auto& p) {
                             // Test names may hold no dot, so "out.mp4" is listed as "mp4".
                             std::string name = p.param;
                             return name.substr(name.find('.') + 1);
                         });

}  // namespace
}  // namespace exporttest
