// A file dropped onto the player window: a player file replaces the recording
// once the old one has closed; anything else is said and changes nothing.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/own_texts.h"
#include "app/player_session.h"
#include "app/recording_check.h"
#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

class Drop : public PlayerTest {
protected:
    // A session of windows on the logging device, on the real timers.
    std::unique_ptr<PlayerSession> openSession(const std::string& path) {
        PlayerOptions options;
        options.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        auto session = std::make_unique<PlayerSession>(std::move(options));
        session->open(*checkRecording(path));
        return session;
    }

    // Drags `data` over the window and drops it there, as the desktop does;
    // false when the window does not take the drag.
    static bool drop(QWidget* window, const QMimeData& data) {
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        QCoreApplication::processEvents();  // the window handles the file after the drop
        return true;
    }

    static QMimeData* files(const std::vector<std::string>& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
        data->setUrls(urls);
        return data;
    }

    static Blob withSound(int w, int h, int frames) {
        rec::SectionOptions o = windowedOptions(40);
        o.wav = rec::testing::wavBytes(2000);
        return singlePlayer(w, h, frames, o);
    }
};

TEST_F(Drop, APlayerFileReplacesTheRecordingAfterTheOldOneClosed) {
    const int timersBefore = recplatform::liveTimerCount();
    const TempFile first(withSound(32, 24, 200));
    const Blob next = withSound(48, 36, 6);
    const TempFile second(next);
    auto session = openSession(first.path);
    TPlayForm* old = session->player();
    ASSERT_FALSE(old->isClosing());
    EXPECT_EQ(recplatform::liveTimerCount(), timersBefore + 2);

    const TempFile other(next);  // a second file in the drop is left alone
    std::unique_ptr<QMimeData> data(files({second.path, other.path}));
    ASSERT_TRUE(drop(session->player(), *data));
    // The old recording has stopped (timers, sound) before anything of the new one.
    EXPECT_TRUE(old->isClosing());
    EXPECT_EQ(recplatform::liveTimerCount(), timersBefore);
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio.back(), "close");
    const std::size_t oldSound = audio.size();

    ASSERT_TRUE(session->openDropped());
    TPlayForm* window = session->player();
    EXPECT_EQ(window->core().recording().name(), second.path);
    EXPECT_FALSE(window->isClosing());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->core().state().nextFrame, 1);
    EXPECT_EQ(window->Image1->shown(), pictureAt(*rec::testing::opened(next), 0, 0));
    EXPECT_EQ(recplatform::liveTimerCount(), timersBefore + 2);
    ASSERT_GT(audio.size(), oldSound);
    EXPECT_EQ(audio[oldSound], "open");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_FALSE(session->openDropped()) << "one drop, one replacement";

    session->close();
    EXPECT_TRUE(session->player()->isClosing());
    EXPECT_FALSE(session->openDropped());
    session.reset();
    EXPECT_EQ(recplatform::liveTimerCount(), timersBefore);
}

// As the program runs it: the event loop left for the drop runs again for the
// new window, which plays its recording to the end and closes.
TEST_F(Drop, TheEventLoopRunsOnForTheDroppedFile) {
    const TempFile first(withSound(32, 24, 200));
    rec::SectionOptions o = windowedOptions(20);
    o.settings.loopPlay = 0;
    o.settings.exitAtEnd = 1;
    const TempFile second(singlePlayer(48, 36, 5, o));
    auto session = openSession(first.path);
    std::unique_ptr<QMimeData> data(files({second.path}));
    // Both go with the test (the guard), never firing into a later one.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] { drop(session->player(), *data); });
    QTimer::singleShot(20000, &guard, [&] { session->close(); });  // only should the end never come
    EXPECT_EQ(session->exec(), 0);
    EXPECT_EQ(session->player()->core().recording().name(), second.path);
    EXPECT_TRUE(session->player()->isClosing());
    EXPECT_EQ(session->player()->core().state().nextFrame, 5) << "played to its end";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(Drop, AnythingElseIsSaidOrRefusedAndChangesNothing) {
    const TempFile playing(withSound(32, 24, 200));
    const TempFile script(Blob(80, '#'));
    auto session = openSession(playing.path);
    TPlayForm* window = session->player();

    std::unique_ptr<QMimeData> notARecording(files({script.path}));
    std::unique_ptr<QMimeData> missing(files({"/nonexistent/demo.exe"}));
    QMimeData remote, text;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/demo.exe"))});
    text.setText(playing.path.c_str());
    struct Case {
        const char* what;
        const QMimeData* data;
        std::string file;  // a file taken and said not to be a recording; empty: refused
    };
    const Case cases[] = {
        {"not a recording", notARecording.get(), script.path},
        {"missing", missing.get(), "/nonexistent/demo.exe"},
        {"remote", &remote, {}},
        {"text", &text, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        EXPECT_EQ(drop(window, *c.data), !c.file.empty());
        if (c.file.empty()) EXPECT_TRUE(messages.isEmpty());
        else EXPECT_EQ(messages, QStringList{own_texts::cannotPlay(c.file, checkRecording(c.file).failure())});
        EXPECT_EQ(session->player(), window);
        EXPECT_FALSE(window->isClosing());
        EXPECT_FALSE(session->openDropped());
        EXPECT_EQ(window->core().recording().name(), playing.path);
    }
}

}  // namespace
