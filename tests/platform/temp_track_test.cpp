// The temporary track's folder: private, never through a planted link, one
// track per player running at the same time.
#include "platform/temp_track.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace recplatform {
namespace {

namespace fs = std::filesystem;

// These tests run TempTrack against a scratch directory that the fixture makes and puts into
// TMPDIR, so whatever acquire() creates can be found under base_. A track normally lives in a
// numbered slot of the per-user folder; when that folder is unfit or no slot is left, it lives in
// a fresh folder directly in base_. The tests hold tracks in optionals or a vector, because
// destroying a track is what frees its slot or removes its fresh folder. The parameterized suites
// plant links, pipes, folders or files first, then check both the new track and what was planted.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so callers can read it back at once.
    std::ofstream(p, std::ios::binary) << text;
}

// Writes `text` as the track through the descriptor the track hands out.
void writeTrack(const TempTrack& track, const std::string& text) {
    const int fd = track.openForWriting();
    // A fatal assertion here returns from this helper only; the calling test goes on to its next
    // line.
    ASSERT_GE(fd, 0) << "errno " << errno;
    // One write call is made without a retry, so a short write counts as a failure too.
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

struct stat lstatOf(const fs::path& p) {
    // lstat reports a link itself and not its target. The zeroed struct makes the type checks fail
    // as well if the call does.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// A private folder: a real folder of this user with mode 0700.
void expectPrivateFolder(const fs::path& p) {
    const struct stat st = lstatOf(p);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << p;
    EXPECT_EQ(st.st_uid, ::getuid()) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
}

// $TMPDIR points at a folder of the test's own, removed afterwards.
class TempTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // temp_directory_path() reads TMPDIR, so this has to come before TMPDIR is changed.
        // mkdtemp writes the final name over the X's, hence the mutable string.
        std::string pattern = (fs::temp_directory_path() / "temp-track-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        // Copied into a string because the setenv below may invalidate the pointer. An unset
        // variable leaves the optional empty, so TearDown can tell it from one set to an empty
        // value.
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        ::setenv("TMPDIR", base_.c_str(), 1);
        // Must match the name acquire() uses, for instance recplay-1000 for uid 1000; the tests
        // plant things at this path before any track exists.
        userFolder_ = base_ / ("recplay-" + std::to_string(::getuid()));
    }
    void TearDown() override {
        if (oldTmpdir_) ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        // remove_all deletes links without following them, so a planted link cannot lead it
        // outside base_.
        fs::remove_all(base_);
    }

    // What the base folder holds, apart from the per-user folder.
    std::vector<fs::path> othersInBase() const {
        // Looks only at direct entries, which is where a fallback folder would show up if it
        // outlived its track.
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(base_))
            if (e.path() != userFolder_) found.push_back(e.path());
        return found;
    }

    fs::path base_, userFolder_;
    std::optional<std::string> oldTmpdir_;
};

TEST_F(TempTrackTest, SlotIsPrivateAndTheTrackStaysForTheNextPlayer) {
    fs::path path;
    {
        // The inner scope destroys the track before the checks at the end, which therefore show
        // that a slot's file outlives its owner.
        std::optional<TempTrack> track = TempTrack::acquire();
        ASSERT_TRUE(track);
        path = track->path();
        EXPECT_EQ(path, userFolder_ / "0" / "rcau.wav");
        expectPrivateFolder(userFolder_);
        expectPrivateFolder(path.parent_path());

        const int fd = track->openForWriting();
        ASSERT_GE(fd, 0);
        // FD_CLOEXEC is a descriptor flag and O_NONBLOCK a status flag, hence the two different
        // fcntl queries.
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
        ::close(fd);

        // The longer text goes first so that a missing truncation would show: the file would read
        // "secondtrack, longer".
        writeTrack(*track, "first track, longer");
        writeTrack(*track, "second");  // truncates
        const struct stat st = lstatOf(path);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(readAll(path), "second");
    EXPECT_TRUE(othersInBase().empty());
}

TEST_F(TempTrackTest, PlayersSideBySideGetTheirOwnTracksAndFreedSlotsAreReused) {
    std::optional<TempTrack> a = TempTrack::acquire(), b = TempTrack::acquire();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    writeTrack(*a, "track of a");
    writeTrack(*b, "track of b");
    EXPECT_EQ(readAll(a->path()), "track of a");
    EXPECT_EQ(readAll(b->path()), "track of b");

    const fs::path freed = a->path();
    // Frees a's slot while b keeps its own. Each c is destroyed at the end of its round, so all
    // five rounds get the same path.
    a.reset();
    for (int i = 0; i < 5; ++i) {  // players come and go beside b
        std::optional<TempTrack> c = TempTrack::acquire();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->path(), freed);
        writeTrack(*c, "track of c");
    }
    EXPECT_EQ(readAll(b->path()), "track of b");

    // What stays behind: one slot per player that ran at the same time.
    std::size_t slots = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(userFolder_)) ++slots;
    // Seven acquisitions in all, but never more than two tracks alive at once.
    EXPECT_EQ(slots, 2u);
    EXPECT_TRUE(othersInBase().empty());
}

TEST_F(TempTrackTest, PlayersBeyondTheSlotsLeaveNothingBehind) {
    std::vector<TempTrack> running;
    // 100 is only an upper bound: the loop ends at the first track outside the per-user folder. If
    // all 100 got slots, the assertion after the loop fails.
    for (int i = 0; i < 100; ++i) {
        std::optional<TempTrack> track = TempTrack::acquire();
        ASSERT_TRUE(track);
        writeTrack(*track, "sound");
        // Two parents up from userFolder_/N/rcau.wav is userFolder_. Worked out before the move,
        // since track must not be relied on afterwards.
        const bool inSlot = track->path().parent_path().parent_path() == userFolder_;
        // Keeping every track alive is what uses up the slots; a destroyed one would free its slot
        // for the next round.
        running.push_back(std::move(*track));
        if (!inSlot) break;
    }
    const fs::path fresh = running.back().path().parent_path();
    ASSERT_NE(fresh.parent_path(), userFolder_) << "every player got a slot";
    expectPrivateFolder(fresh);
    // The slots themselves may remain, as othersInBase() leaves out the per-user folder; the fresh
    // folder must be gone.
    running.clear();
    EXPECT_TRUE(othersInBase().empty());
}

// Something planted where the per-user folder goes. The player neither follows
// it nor loses its sound: it writes to a fresh private folder, which goes with it.
struct UnsafeFolder {
    const char* name;
    std::function<void(const fs::path& userFolder, const fs::path& elsewhere)> plant;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for the parameter.
void PrintTo(const UnsafeFolder& f, std::ostream* os) {
    *os << f.name;
}

class UnsafeUserFolderTest : public TempTrackTest, public ::testing::WithParamInterface<UnsafeFolder> {};

TEST_P(UnsafeUserFolderTest, FallsBackToAFreshPrivateFolder) {
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directory(elsewhere);
    // With mode 0700 and the right owner, the link's target passes as private, so only the link
    // itself can give it away.
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    GetParam().plant(userFolder_, elsewhere);
    const struct stat planted = lstatOf(userFolder_);

    fs::path folder;
    {
        std::optional<TempTrack> track = TempTrack::acquire();
        ASSERT_TRUE(track);
        folder = track->path().parent_path();
        EXPECT_EQ(folder.parent_path(), base_);
        EXPECT_NE(folder, userFolder_);
        EXPECT_NE(folder, elsewhere);
        expectPrivateFolder(folder);
        writeTrack(*track, "sound");
        EXPECT_EQ(readAll(track->path()), "sound");

        std::optional<TempTrack> second = TempTrack::acquire();  // a fresh folder each
        ASSERT_TRUE(second);
        EXPECT_NE(second->path(), track->path());
    }
    EXPECT_FALSE(fs::exists(folder));
    const struct stat after = lstatOf(userFolder_);
    // st_mode also holds the file type, so a link replaced by a real folder would be noticed as
    // well as changed permissions.
    EXPECT_EQ(after.st_mode, planted.st_mode);  // left as it was
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UnsafeUserFolderTest,
    ::testing::Values(UnsafeFolder{"LinkToAPrivateFolder",
                                   [](const fs::path& u, const fs::path& e) { fs::create_directory_symlink(e, u); }},
                      UnsafeFolder{
                          "DanglingLink",
                          [](const fs::path& u, const fs::path& e) { fs::create_directory_symlink(e / "missing", u); }},
                      UnsafeFolder{"OpenToAll",
                                   [](const fs::path& u, const fs::path&) {
                                       fs::create_directory(u);
                                       // Set explicitly because the umask limits the mode that
                                       // create_directory gives.
                                       fs::permissions(u, fs::perms::all, fs::perm_options::replace);
                                   }},
                      UnsafeFolder{"ReadableByGroup",
                                   [](const fs::path& u, const fs::path&) {
                                       fs::create_directory(u);
                                       // Gives mode 0750: the owner is right and nobody else can
                                       // write, yet the folder must still be refused.
                                       fs::permissions(
                                           u, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                                           fs::perm_options::replace);
                                   }},
                      UnsafeFolder{"RegularFile", [](const fs::path& u, const fs::path&) { writeFile(u, "x"); }}),
    [](const auto& param) { return std::string(param.param.name); });

// Something planted under the track's own name inside the slot, before the
// player takes the slot or between taking it and writing. The player writes a
// regular file of its own there; nothing planted is followed or written into.
struct PlantedTrack {
    const char* name;
    // False plants in a free slot before the tested acquire(); true plants while the track is
    // already held, just before it is opened for writing.
    bool afterAcquire;
    std::function<void(const fs::path& track, const fs::path& victim)> plant;
};

void PrintTo(const PlantedTrack& t, std::ostream* os) {
    *os << t.name;
}

class PlantedTrackTest : public TempTrackTest, public ::testing::WithParamInterface<PlantedTrack> {};

TEST_P(PlantedTrackTest, IsReplacedByARegularFile) {
    const fs::path victim = base_ / "victim";
    writeFile(victim, "precious");
    const fs::path slotTrack = userFolder_ / "0" / "rcau.wav";
    if (!GetParam().afterAcquire) {
        { ASSERT_TRUE(TempTrack::acquire()); }  // makes the slot
        GetParam().plant(slotTrack, victim);
    }
    std::optional<TempTrack> track = TempTrack::acquire();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->path(), slotTrack);
    if (GetParam().afterAcquire) GetParam().plant(slotTrack, victim);

    writeTrack(*track, "sound");
    EXPECT_EQ(readAll(victim), "precious");
    const struct stat st = lstatOf(slotTrack);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A hard link is a regular file too and would pass the check above; one still shared with
    // victim would have a count of 2.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readAll(slotTrack), "sound");
}

// create_symlink throws if the name is taken, so this also relies on acquire() alone leaving no
// track file. It takes the target first, hence the swapped arguments.
const auto plantLink = [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); };
const auto plantHardLink = [](const fs::path& t, const fs::path& v) {
    // remove returns false without throwing when there is no file, so this works whether or not a
    // track has been written.
    fs::remove(t);
    fs::create_hard_link(v, t);
};
const auto plantPipe = [](const fs::path& t, const fs::path&) {
    fs::remove(t);
    // Opening a pipe for writing with no reader normally blocks, so a player that opened it
    // plainly would hang here.
    ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0);
};
const auto plantFolder = [](const fs::path& t, const fs::path&) {
    fs::remove(t);
    fs::create_directory(t);
};

INSTANTIATE_TEST_SUITE_P(Planted, PlantedTrackTest,
                         ::testing::Values(PlantedTrack{"LinkBeforeAcquire", false, plantLink},
                                           PlantedTrack{"LinkAfterAcquire", true, plantLink},
                                           PlantedTrack{"HardLinkBeforeAcquire", false, plantHardLink},
                                           PlantedTrack{"PipeAfterAcquire", true, plantPipe},
                                           PlantedTrack{"FolderAfterAcquire", true, plantFolder}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TempTrackTest, ALinkedSlotIsPassedOver) {
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(userFolder_);
    // The per-user folder has to pass as private, or acquire() would fall back to a fresh folder
    // and never look at the slots.
    fs::permissions(userFolder_, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, userFolder_ / "0");

    std::optional<TempTrack> track = TempTrack::acquire();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->path(), userFolder_ / "1" / "rcau.wav");
    writeTrack(*track, "sound");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
}  // namespace recplatform
