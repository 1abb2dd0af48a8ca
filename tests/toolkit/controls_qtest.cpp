/*
 * Checks the control helpers on one form, built once: a panel of named controls (an edit, an
 * editable combo box, a WheelBox, a 100-item list and an unnamed widget) beside a web view named
 * Emb. Wheel routing is installed on that form. Each wheel turn goes through DeliverAsTheSystem,
 * so the application-wide wheel routing and the mouse hooks see it as they would see real input.
 * init resets the box's answer, its count and the list's scroll position, so each turn test starts
 * from the same state. The form is shared by all tests and freed in cleanupTestCase; two tests
 * build windows of their own.
 */
#include "toolkit/controls.h"

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "tests/support/spontaneousevent.h"
#include "toolkit/application.h"
#include "toolkit/mousehooks.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

// A control that takes the wheel turns of its window while it has the focus.
class WheelBox : public QLineEdit, public WheelNotificationTarget {
public:
    // Counts each offer, keeps the vertical angle delta, and answers handles, so a test can make
    // the box take a turn or decline it.
    bool WheelNotification(const QWheelEvent& event) override {
        ++notifications;
        lastDelta = event.angleDelta().y();
        return handles;
    }

    bool handles = true;
    int notifications = 0;
    int lastDelta = 0;
};

// Returns the widget it was given, so a control can be created and named in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPoint CentreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Sends a wheel turn to the widget under the point, as the system does.
bool TurnWheel(QWidget* window, const QPoint& globalPosition, int delta) {
    // Starts from the deepest child under the point, and falls back to the window when there is
    // none. The event gets the local and global positions and an angle delta of (0, delta); 120 is
    // one notch, and a negative value turns downwards.
    QWidget* receiver = window->childAt(window->mapFromGlobal(globalPosition));
    if (receiver == nullptr) {
        receiver = window;
    }
    const QPointF position = receiver->mapFromGlobal(QPointF(globalPosition));
    QWheelEvent event(position, QPointF(globalPosition), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    return DeliverAsTheSystem(receiver, event);
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void TheControlUnderAPointIsTheNamedWidgetAroundIt_data();
    void TheControlUnderAPointIsTheNamedWidgetAroundIt();
    void NoControlOutsideTheProgramsWindows();
    void TheActiveControlFollowsTheFocusWithinTheWindow();
    void GivingTheViewTheFocusSendsItToThePage();
    void AFocusedTargetTakesTheWheelTurnsOfItsWindow();
    void ATargetThatDeclinesLeavesTheTurnToTheReceiver();
    void TurnsOverTheViewAreNotRouted();
    void RoutedTurnsStillReachTheMouseHooks();
    void WithoutAFocusedTargetTurnsGoOnAsUsual();
    void APopupMenuReturnsTheChoice();

private:
    std::unique_ptr<QWidget> form_;
    QWidget* panel_ = nullptr;
    QWidget* unnamed_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QComboBox* combo_ = nullptr;
    QListWidget* list_ = nullptr;
    WheelBox* box_ = nullptr;
    TWebBrowser* view_ = nullptr;
};

void ControlsTest::initTestCase() {
    form_ = std::make_unique<QWidget>();
    form_->setObjectName(QStringLiteral("Form1"));
    auto* layout = new QHBoxLayout(form_.get());
    panel_ = Named(new QWidget, "Panel1");
    auto* panelLayout = new QVBoxLayout(panel_);
    edit_ = Named(new QLineEdit, "Edit1");
    combo_ = Named(new QComboBox, "ComboBox1");
    combo_->setEditable(true);
    box_ = Named(new WheelBox, "Box1");
    list_ = Named(new QListWidget, "List1");
    // A hundred items make the list tall enough to scroll, so a turn that reaches it moves its
    // scroll bar.
    for (int item = 0; item < 100; ++item) {
        list_->addItem(QString::number(item));
    }
    unnamed_ = new QWidget;
    // The unnamed widget has no contents of its own, so it needs a minimum height to leave an area
    // that a test can point at.
    unnamed_->setMinimumHeight(30);
    panelLayout->addWidget(edit_);
    panelLayout->addWidget(combo_);
    panelLayout->addWidget(box_);
    panelLayout->addWidget(list_);
    panelLayout->addWidget(unnamed_);
    view_ = Named(new TWebBrowser, "Emb");
    layout->addWidget(panel_);
    layout->addWidget(view_, 1);
    InstallWheelRouting(form_.get());
    // Installed twice on purpose: the wheel tests expect exactly one notification for each turn,
    // so a second install must not offer a turn again.
    InstallWheelRouting(form_.get());
    form_->resize(700, 500);
    form_->show();
    // Two hundred paragraphs make the page taller than the view, so End can scroll it.
    view_->WritePage(QStringLiteral("<html><body>") +
                     QStringLiteral("<p>a line of the page</p>").repeated(200) +
                     QStringLiteral("</body></html>"));
    // The form is made the active window so that focus and ActiveControl work within it.
    QApplication::setActiveWindow(form_.get());
}

void ControlsTest::cleanupTestCase() {
    form_.reset();
}

void ControlsTest::init() {
    box_->handles = true;
    box_->notifications = 0;
    list_->verticalScrollBar()->setValue(0);
}

void ControlsTest::TheControlUnderAPointIsTheNamedWidgetAroundIt_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("control");
    QTest::newRow("named edit") << "Edit1"
                                << "Edit1";
    QTest::newRow("editable combo box") << "ComboBox1"
                                        << "ComboBox1";
    QTest::newRow("list's viewport") << "List1"
                                     << "List1";
    // The unnamed widget resolves to its nearest named ancestor, Panel1. The list's centre lies on
    // its viewport, which resolves to List1.
    QTest::newRow("unnamed child") << "unnamed"
                                   << "Panel1";
    QTest::newRow("web page") << "Emb"
                              << "Emb";
}

void ControlsTest::TheControlUnderAPointIsTheNamedWidgetAroundIt() {
    QFETCH(QString, widget);
    QFETCH(QString, control);
    // The unnamed widget has no object name to search by, so it is taken from its pointer.
    const QWidget* target = widget == "unnamed" ? unnamed_ : form_->findChild<QWidget*>(widget);
    QVERIFY(target != nullptr);
    QWidget* found = ControlAt(CentreOf(target));
    QVERIFY(found != nullptr);
    QCOMPARE(found->objectName(), control);
}

void ControlsTest::NoControlOutsideTheProgramsWindows() {
    // A point beyond the right edge of the form and above it, outside every window of the program.
    const QPoint outside = form_->mapToGlobal(QPoint(form_->width() + 500, -500));
    QCOMPARE(ControlAt(outside), nullptr);
}

void ControlsTest::TheActiveControlFollowsTheFocusWithinTheWindow() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = Named(new QLineEdit, "Edit2");
    auto* combo = Named(new QComboBox, "ComboBox2");
    combo->setEditable(true);
    layout->addWidget(edit);
    layout->addWidget(combo);
    // Before any focus is given the window has no active control, and a null window gives none
    // either.
    QCOMPARE(ActiveControl(&window), nullptr);
    QCOMPARE(ActiveControl(nullptr), nullptr);
    GiveFocus(edit);
    QCOMPARE(ActiveControl(&window), edit);
    GiveFocus(combo);
    QCOMPARE(ActiveControl(&window), combo);
}

void ControlsTest::GivingTheViewTheFocusSendsItToThePage() {
    GiveFocus(edit_);
    QCOMPARE(ActiveControl(form_.get()), edit_);
    // Without an argument ActiveControl answers for the active window, which here is the form.
    QCOMPARE(ActiveControl(), edit_);
    GiveFocus(view_);
    QCOMPARE(ActiveControl(form_.get()), view_);
    QCOMPARE(ActiveControl(), view_);
    QVERIFY(view_->hasFocus());

    // The page takes the keys now: End scrolls it to its bottom.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QVERIFY(view_->verticalScrollBar()->value() > 0);
    view_->verticalScrollBar()->setValue(0);
}

void ControlsTest::AFocusedTargetTakesTheWheelTurnsOfItsWindow() {
    GiveFocus(box_);
    QCOMPARE(ActiveControl(form_.get()), box_);
    // Whatever lies under the pointer, even the box itself, the focused box gets exactly one
    // notification for each turn. Since it takes each turn, the list never scrolls.
    const QWidget* over[] = {box_, list_, edit_, combo_, unnamed_};
    for (const QWidget* widget : over) {
        box_->notifications = 0;
        QVERIFY(TurnWheel(form_.get(), CentreOf(widget), -120));
        QVERIFY2(box_->notifications == 1, qPrintable(widget->objectName()));
        QCOMPARE(box_->lastDelta, -120);
    }
    QCOMPARE(list_->verticalScrollBar()->value(), 0);
    QCOMPARE(ActiveControl(form_.get()), box_);
}

void ControlsTest::ATargetThatDeclinesLeavesTheTurnToTheReceiver() {
    GiveFocus(box_);
    // A declined turn still counts as one offer, but it then reaches the list, which scrolls.
    box_->handles = false;
    TurnWheel(form_.get(), CentreOf(list_), -120);
    QCOMPARE(box_->notifications, 1);
    QVERIFY(list_->verticalScrollBar()->value() > 0);
    // A turn that the unnamed widget leaves to its parents is offered once all the same.
    TurnWheel(form_.get(), CentreOf(unnamed_), -120);
    QCOMPARE(box_->notifications, 2);
}

void ControlsTest::TurnsOverTheViewAreNotRouted() {
    GiveFocus(box_);
    // The box is focused but is offered no turn made over the web view.
    TurnWheel(form_.get(), CentreOf(view_), -120);
    QCOMPARE(box_->notifications, 0);
}

void ControlsTest::RoutedTurnsStillReachTheMouseHooks() {
    int turnsSeen = 0;
    // Installed before the window, this hook counts wheel events and passes every call on. It is
    // removed before the checks, because a failing QCOMPARE returns at once and the hook refers to
    // the local turnsSeen.
    const MouseHookHandle older = InstallMouseHook([&](MouseHookCall& call) {
        turnsSeen += call.Type() == QEvent::Wheel ? 1 : 0;
        return call.CallNext();
    });
    QWidget window;
    auto* box = Named(new WheelBox, "Box2");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(Named(new QLineEdit, "Edit2"));
    InstallWheelRouting(&window);
    window.show();
    GiveFocus(box);
    QVERIFY(TurnWheel(&window, CentreOf(window.findChild<QWidget*>("Edit2")), 120));
    RemoveMouseHook(older);
    QCOMPARE(box->notifications, 1);
    QCOMPARE(turnsSeen, 1);
}

void ControlsTest::WithoutAFocusedTargetTurnsGoOnAsUsual() {
    // The edit is not a WheelNotificationTarget, so the turn reaches the list unrouted.
    GiveFocus(edit_);
    TurnWheel(form_.get(), CentreOf(list_), -120);
    QCOMPARE(box_->notifications, 0);
    QVERIFY(list_->verticalScrollBar()->value() > 0);
}

void ControlsTest::APopupMenuReturnsTheChoice() {
    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    QAction* second = menu.addAction(QStringLiteral("Second"));
    QSignalSpy triggered(second, &QAction::triggered);
    const QPoint point = CentreOf(list_);
    QPoint shownAt;
    // The zero timer fires inside the menu's own loop, once PopupMenuAt has opened it. There it
    // checks the menu's position, that a second PopupMenuAt on the menu already open answers
    // nullptr at once, and chooses the second entry with two Down keys and Return.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup == &menu);
        shownAt = popup->pos();
        QCOMPARE(PopupMenuAt(&menu, QPoint(5, 5)), nullptr);  // open already
        QCOMPARE(popup->pos(), point);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QCOMPARE(PopupMenuAt(&menu, point), second);
    QCOMPARE(shownAt, point);
    QCOMPARE(triggered.count(), 1);
    // The menu is closed with no entry chosen, so PopupMenuAt answers nullptr.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    QCOMPARE(PopupMenuAt(&menu, point), nullptr);  // closed without a choice
}

}  // namespace vombra

int main(int argc, char** argv) {
    // A QApplication, not a QCoreApplication, because the tests create widgets; qExec runs every
    // private slot in declaration order.
    QApplication application(argc, argv);
    vombra::ControlsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "controls_qtest.moc"
