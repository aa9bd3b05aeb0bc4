#pragma once
// The progress window shown while a section's sound track is unpacked: a
// borderless stay-on-top window, centred on the desktop, with the label
// "正在打开" and a progress bar.
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
namespace Ui {
class TJdForm;
}

namespace app {

class TJdForm : public QWidget {
    Q_OBJECT
public:
    explicit TJdForm(QWidget* owner = nullptr);
    ~TJdForm() override;

    QLabel* Label1() const;
    QProgressBar* ProgressBar1() const;

    // Shows the window in the middle of the desktop, not modal.
    void showCentred();

private:
    std::unique_ptr<Ui::TJdForm> ui_;
};

}  // namespace app
