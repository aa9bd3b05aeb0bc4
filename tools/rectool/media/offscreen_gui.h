#pragma once
// QtGui without a display, for the commands that draw texts (captions,
// readouts, labels). Its notes about the session (no runtime folder, no fonts
// database yet) are no concern of a command-line tool: only its errors are said.
#include <QGuiApplication>
#include <memory>

namespace rectool {

class OffscreenGui {
public:
    OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    int argc_ = 1;
    char name_[8] = "rectool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace rectool
