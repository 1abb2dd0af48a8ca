#pragma once

#include <memory>

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

namespace Ui {
class TAbout;
}

namespace vombra {

// The About box: the product's name and version, the maker's notice and the web site as a
// link, laid out by about.ui. It has no keyboard command: only its title bar closes it (the
// close box, the system menu, the system's close keystroke), and closing it releases it once
// its modal run has returned. On Wayland minimising it closes it too.
class TAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAbout)

public:
    TAbout();  // a window of its own, owned by the application rather than by another window
    ~TAbout() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void WindowStateChanged(Qt::WindowState state);
    void Label3MouseMove();
    void Label3MouseLeave();
    void Label3Click();

    std::unique_ptr<Ui::TAbout> ui_;
};

// The address that the link opens; the link shows its host.
inline constexpr const char* kSiteAddress = "https://vombra.example/";

// What the main window's "?" button does: creates a new TAbout, stores it in `about` (which
// empties itself once the dialog is released), places it centred over the main window
// (AboutDialogPlace), keeps it above that window and shows it application-modal; returns when
// it has closed. The event loop
// releases it afterwards, or the application does when it ends with the dialog still open. An
// error raised while creating it leaves `about` empty and goes to the caller. Without a main
// window the dialog is centred on the screen.
void ShowAboutDialog(QWidget* mainWindow, QPointer<TAbout>& about);

// Where a window of the outer size dialogFrame goes over a main window whose outer frame is
// mainFrame: centred, each half of a difference truncated toward zero, a negative left or top
// put at 0. AboutDialogPlace({-50, 10, 100, 300}, {139, 100}) == {0, 110}.
QPoint AboutDialogPlace(const QRect& mainFrame, const QSize& dialogFrame);

}  // namespace vombra
