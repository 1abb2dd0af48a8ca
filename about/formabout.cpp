#include "about/formabout.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include "resources/appicon.h"
#include "toolkit/application.h"
#include "toolkit/layoutfont.h"
#include "ui_about.h"

namespace vombra {

namespace {

// A fixed dialog frame whose title bar has the close box and nothing else.
constexpr Qt::WindowFlags kFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

void SetUnderlined(QLabel& label, bool underlined) {
    QFont font = label.font();
    if (font.underline() != underlined) {
        font.setUnderline(underlined);
        label.setFont(font);
    }
}

bool IsClick(const QMouseEvent& event, const QWidget& widget) {
    return event.button() == Qt::LeftButton && widget.rect().contains(event.position().toPoint());
}

// A window's frame is known only once it is on screen. Windows of one program get the same
// decoration, so until then the main window's frame stands in for the dialog's.
QSize OuterSize(const QWidget& window, const QWidget& mainWindow) {
    const QSize frame = window.frameGeometry().size();
    if (frame != window.size()) {
        return frame;
    }
    return window.size() + (mainWindow.frameGeometry().size() - mainWindow.size());
}

}  // namespace

TAbout::TAbout()
    : QDialog(nullptr, kFrame)
    , ui_(std::make_unique<Ui::TAbout>()) {
    ui_->setupUi(this);
    setFont(LayoutFont(QFont(QStringLiteral("MS Sans Serif"))));
    setWindowIcon(ApplicationIcon());
    // The labels size themselves to their captions and keep their places.
    for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3}) {
        label->adjustSize();
    }
    ui_->Label3->installEventFilter(this);
}

TAbout::~TAbout() = default;

void TAbout::closeEvent(QCloseEvent* event) {
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);  // ends the modal run as rejected and hides the dialog
}

// Where the desktop draws no title bars (weston, GNOME), Qt draws the box's own, with minimise
// and maximise buttons whatever its flags ask for, and a Wayland program cannot show a window
// again once the desktop has minimised it. A minimised box would block the main window out of
// reach (for good on weston, which lists no windows), so there minimising closes it.
void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (OnWayland()) {
        connect(windowHandle(), &QWindow::windowStateChanged, this, &TAbout::WindowStateChanged,
                Qt::UniqueConnection);
    }
}

// Closed from the event queue: the title bar's handler that minimised the box is still running.
void TAbout::WindowStateChanged(Qt::WindowState state) {
    if (state == Qt::WindowMinimized) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// QDialog answers Escape with a reject and Enter with its default button. This dialog has no
// keyboard command, and a reject would end it without the close handler that releases it.
void TAbout::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Label3) {
        switch (event->type()) {
            case QEvent::MouseMove:
                Guarded([this] { Label3MouseMove(); });
                break;
            case QEvent::Leave:
                Guarded([this] { Label3MouseLeave(); });
                break;
            case QEvent::MouseButtonRelease:
                if (IsClick(*static_cast<QMouseEvent*>(event), *ui_->Label3)) {
                    Guarded([this] { Label3Click(); });
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Released through the event queue: the dialog goes after its modal run has returned to
// whoever opened it, never inside one of its own handlers.
void TAbout::FormClose() {
    deleteLater();
}

void TAbout::Label3MouseMove() {
    SetUnderlined(*ui_->Label3, true);
    ui_->Label3->setCursor(Qt::PointingHandCursor);
}

void TAbout::Label3MouseLeave() {
    SetUnderlined(*ui_->Label3, false);
    ui_->Label3->unsetCursor();
}

// Whether the desktop manages to open the site is its own business: nothing is reported.
void TAbout::Label3Click() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSiteAddress)));
}

void ShowAboutDialog(QWidget* mainWindow, QPointer<TAbout>& about) {
    about = nullptr;
    about = new TAbout;
    // The application owns the dialog: if the program ends while it is open, the application
    // releases it on the way out.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, about.data(),
                     &QObject::deleteLater);
    if (mainWindow != nullptr) {
        about->move(AboutDialogPlace(mainWindow->frameGeometry(), OuterSize(*about, *mainWindow)));
        // The box stays above the window it blocks. A Wayland compositor raises the main window
        // over a box that belongs to no window when the main window is clicked, and the box
        // could then be out of sight while the main window takes no input.
        about->createWinId();
        about->windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
    about->exec();
}

QPoint AboutDialogPlace(const QRect& mainFrame, const QSize& dialogFrame) {
    const int left = mainFrame.left() + (mainFrame.width() - dialogFrame.width()) / 2;
    const int top = mainFrame.top() + (mainFrame.height() - dialogFrame.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

}  // namespace vombra
