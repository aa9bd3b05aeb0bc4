#pragma once
// The player window: the picture box, the popup menu and every object of the
// open section and of playback. Its methods are spread over the folders of the
// subsystems they belong to:
//   app/        start-up, presentation (layout, full screen, auto scale), menu
//               commands and keyboard, closing
//   container/  opening a section (window options, text lists, sound, header)
//   playback/   the clock and its two timers, the frame step, the cursor step,
//               rebuilding the picture at a frame
//
// Threads. Everything runs on the user-interface thread except the two timer
// callbacks, which only read and count the atomic fields below and post or send
// work to this thread.
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "decode/frame_composer.h"
#include "frame_reader.h"
#include "mapped_file.h"
#include "picture_builder.h"
#include "picture_cache.h"
#include "playback/player_audio.h"
#include "section.h"
#include "ui_playform.h"

class QMenu;
class TControlForm;
namespace recplatform {
class TempTrack;
}

struct PlayerOptions {
    std::string commandLine;       // the text after the program (and file) name
    WaveDeviceFactory makeDevice;  // empty: the SDL device
    // Write "first frame <unix time in µs>" to standard error once the first
    // frame has been painted (start-up measurements and end-to-end tests).
    bool reportFirstFrame = false;
};

class TPlayForm : public QWidget, public Ui::TPlayForm {
    Q_OBJECT
public:
    using Options = PlayerOptions;

    explicit TPlayForm(QString exePath, Options options = {});
    ~TPlayForm() override;

    // The control window, created after this one (it must exist before the first
    // showing).
    TControlForm* ControlForm = nullptr;

    // ---- start-up and closing (app/)
    void FormCreate();
    void FormShow();
    void FormClose();
    bool isClosing() const { return closing_; }

    // ---- presentation (app/presentation.cpp)
    void FormResize();
    void layoutPicture();
    void N1Click();  // full screen on/off
    void N2Click();  // auto scale on/off

    // ---- menu commands and keyboard (app/menu_commands.cpp)
    void N3Click();   // loop
    void N4Click();   // restart
    void N6Click();   // pause / resume
    void N7Click();   // exit at end
    void N8Click();   // exit
    void N10Click();  // show time
    void N11Click();  // control window
    void N12Click();  // fast play
    void onKeyDown(int key);

    // ---- sections (container/)
    void repareplay1(int section);
    void repareplay2(int section);
    // Switches to another section of a multi-section player.
    void playdjexei(int section);

    // ---- playback (playback/)
    void startClock();
    void onFrameTick();
    void onCursorTick();
    // Rebuilds the picture after `frame` (-1: before frame 0) into the back
    // buffer and leaves the stream at the next record; `progress` draws the bar
    // on the control window's strip.
    bool seekRebuild(std::int32_t frame, bool progress = false);
    // Frame t on screen through the ordinary frame step; nextFrame is t + 1.
    void showFrameAt(std::int32_t t);
    // The end of a frame step when `missedTicks` frame ticks came during it:
    // passes over up to missedTicks - 1 records without content and reads the
    // cursor target of the record the next step shows.
    void catchUp(int missedTicks);

    // Sets up the frame timer (at the normal period or a fifth of it) again.
    std::uint32_t createFrameTimer(std::int64_t periodMs);

    // The back buffer: the picture after the last record shown, with the caption
    // (and for one frame the time readout) written into it.
    rec::Image& frameBuffer() { return frameBuffer_; }
    const rec::PictureBuilder* builder() const { return builder_ ? &*builder_ : nullptr; }
    const rec::PictureCache* seekCache() const { return cache_ ? &*cache_ : nullptr; }
    const rec::Section& section() const { return section_; }
    const FrameComposer& composer() const { return composer_; }

    QMenu* PopupMenu1 = nullptr;
    bool popupMenuAttached = true;  // false once a section took the popup menu off the window

    // ---- state shared with the timer threads
    std::atomic<int> skipCounter{0};  // -2 track-bar seek, -1 suspended, 0 idle, n >= 1 step + missed ticks
    std::atomic<int> cursorStep{0};
    std::atomic<int> playing{0};
    std::atomic<int> inCursorStep{0};
    std::atomic<bool> fastPlay{false};  // the check mark of "快速播放", read by the timers

    // ---- state of the user-interface thread
    QString exePath;
    std::string commandLine;
    bool firstShow = false;
    bool multiSection = false;
    int sectionCount = 0;
    int currentSection = 0;
    rec::PlaySettings playSettings;
    rec::StreamHeader streamHeader;
    std::int32_t imageWidth = 0, imageHeight = 0;
    bool scaledView = false;
    bool switchingFullScreen = false;
    bool hasAudio = false;
    bool playRangeActive = false;
    std::int32_t playRangeStart = 0, playRangeEnd = 0;
    std::int32_t nextFrame = 0, totalFrames = 0;
    std::int32_t timeDrawnFrame = 0;
    static constexpr std::int32_t kNoReadout = -2;  // no frame's readout area is saved
    int cursorStepsPerFrame = 1;
    int cursorStepCount = 0;
    double cursorFromX = 0, cursorFromY = 0, cursorToX = 0, cursorToY = 0;
    bool frameHasMark = false;
    std::size_t markIndex = 0;
    std::uint32_t frameTimerId = 0, cursorTimerId = 0;
    std::int64_t frameTimerPeriod = 0;  // ms, of the frame timer last created
    PlayerAudio audio;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TControlForm;
    void buildPopupMenu();
    void buildSectionMenus();
    void bindMenuItem(QAction* item, void (TPlayForm::*handler)());
    void applyWindowOptions();
    void setBorderAndState(bool sizeable, bool maximized);
    void setClientSize(int width, int height);
    void centreOnDesktop();
    QSize clientSizeNow() const;
    void placeWindow(int left, int top);
    bool waitUntilNoFrameStep();
    void stopClockForClosing();
    void failOnBadRecording(const std::string& message);

    // Frame step pieces (playback/frame_step.cpp).
    bool recordingEnded();
    void drawRecord(std::int32_t k);
    void presentCurrentFrame();
    CursorDraw cursorAt(double x, double y) const;
    void showMessage(const QString& text);
    // A payload's failure message goes to a message box; the frame goes on.
    rec::PictureBuilder::MessageSink payloadMessages();
    // Reads the next record's cursor position as the glide's target.
    void readCursorTarget();

    // Section opening pieces (container/section_opening.cpp).
    void openSection(int index);
    void startClockAndSound();
    bool openSectionAudio();
    void readPlayRange();
    void showFirstPicture();
    void setUpControlWindow();

    Options options_;
    rec::MappedFile file_;
    rec::PlayerLayout layout_;
    rec::Section section_;
    std::optional<rec::FrameReader> reader_;        // stands where the next frame step reads
    // The picture alone (no overlays) and the cursor image in force: what the
    // seek cache keeps. Every decoded picture is drawn into both.
    std::optional<rec::PictureBuilder> builder_;
    rec::Image frameBuffer_;
    std::optional<rec::PictureCache> cache_;
    // The cursor position of the record a track-bar jump stands at: the jump
    // passes over it without making it the glide's target.
    std::optional<rec::CursorPosition> jumpedCursor_;
    std::unique_ptr<recplatform::TempTrack> track_;
    FrameComposer composer_;
    QColor windowColor_ = Qt::white;
    bool closing_ = false;
    bool opening_ = false;     // a section is being opened: frame steps wait for it
    bool rebuilding_ = false;  // a rebuild is under way: a tick delivered meanwhile does nothing
    bool jumpStep_ = false;    // the track bar's jump is about to run its frame step
    bool inFormShow_ = false;
    int frameStepDepth_ = 0;   // frame steps on this thread's stack (more than 1 inside a message box)
};
