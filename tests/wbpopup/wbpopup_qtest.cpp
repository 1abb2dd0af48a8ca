/*
 * Tests the WbPopup mouse hook, which catches right clicks over TWebBrowser views and shows the
 * view's own popup menu at the pointer instead of letting the view handle them. One window holds a
 * recording panel, two views with menus and one view without, each found by object name. Some
 * tests click through the window with QTest and catch the popup, while ViewRightButtonCounter
 * shows that no right-button event reached the view's widgets. Others feed synthetic events
 * straight to RunMouseHooks to check which ones the hook discards and how it sits in a chain with
 * other hooks. The slots share the window and run in declaration order, and the last two finalize
 * and reinstall the hook.
 */
#include "wbpopup/wbpopup.h"

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "tests/support/waiting.h"
#include "toolkit/controls.h"
#include "toolkit/mousehooks.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

// A control that records the right-button events that reach it.
class Recorder : public QWidget {
public:
    // Right-button event types in arrival order; tests clear the list before use.
    std::vector<QEvent::Type> rightButtonEvents;

protected:
    void mousePressEvent(QMouseEvent* event) override { Record(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Record(*event); }

private:
    void Record(const QMouseEvent& event) {
        if (event.button() == Qt::RightButton) {
            rightButtonEvents.push_back(event.type());
        }
    }
};

// A subclass with nothing added, so a test can show the hook also serves views whose class only
// derives from TWebBrowser.
class DerivedBrowser : public TWebBrowser {};

// Counts the right-button events that reach a view's own widgets, its viewport among them.
// The hook keeps them all from the view: without them the view neither opens a menu of its
// own nor changes the page's selection.
class ViewRightButtonCounter : public QObject {
public:
    // Filters go on the view and on every descendant that exists at construction, the viewport
    // included. Widgets created later are not counted. Qt removes the filters when the counter is
    // destroyed.
    explicit ViewRightButtonCounter(QWidget* view) {
        view->installEventFilter(this);
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            widget->installEventFilter(this);
        }
    }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseButtonDblClick) &&
            static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton) {
            ++count;
        }
        // Returning false only observes the event, so counting changes nothing about delivery.
        return false;
    }
};

// What a menu shown by the hook looked like; the menu is closed once seen.
struct Shown {
    QMenu* menu = nullptr;
    QPoint position;
};

// Runs the action, which may show a menu; the menu is recorded and closed, or `choose` runs
// on it. True when a menu came.
bool CloseNextPopup(Shown& shown, const std::function<void()>& action,
                    const std::function<void(QWidget*)>& choose = {}) {
    // The handler records the popup as a QMenu (null if it is some other widget) together with its
    // position. It then lets `choose` act on it, or closes it. `shown` is captured by reference
    // and written before the popup is handled.
    return HandleNextPopup(action, [&shown, choose](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        shown = {menu, popup->pos()};
        if (choose) {
            choose(popup);
        } else {
            popup->close();
        }
    });
}

}  // namespace

class WbPopupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ARightClickOverTheViewShowsItsOwnMenuAtThePointer();
    void TheMenusChoiceRunsWithTheViewAsItsComponent();
    void EachViewShowsItsOwnMenu();
    void ARightClickOverThePageWhileTheMenuIsOpenOnlyClosesIt();
    void AViewWithoutAMenuSwallowsRightClicksAndShowsNothing();
    void RightClicksOverOtherControlsPassUntouched();
    void TheHooksDecision_data();
    void TheHooksDecision();
    void TheChainsOwnDecisionIsKept();
    void AfterFinalizationRightClicksReachTheView();

private:
    // The global centre of the widget, which is also where a menu shown at the pointer should
    // appear.
    QPoint Over(const QWidget* widget) const {
        return widget->mapToGlobal(widget->rect().center());
    }
    // QTest clicks on a QWindow take positions relative to that window, so global points are
    // mapped back into it.
    QPoint InWindow(const QWidget* widget) const { return window_->mapFromGlobal(Over(widget)); }
    void RightClick(const QWidget* widget) {
        QTest::mouseClick(window_->windowHandle(), Qt::RightButton, {}, InWindow(widget));
    }

    // The window owns every widget and menu below through parenting, so the raw pointers stay
    // valid until cleanupTestCase resets it.
    std::unique_ptr<QWidget> window_;
    TWebBrowser* view_ = nullptr;
    DerivedBrowser* derived_ = nullptr;
    TWebBrowser* plain_ = nullptr;
    Recorder* recorder_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* derivedMenu_ = nullptr;
    QAction* copy_ = nullptr;
};

void WbPopupTest::initTestCase() {
    window_ = std::make_unique<QWidget>();
    // The object names matter: TheHooksDecision finds its controls by them, with "" standing for
    // no control.
    window_->setObjectName(QStringLiteral("Form1"));
    auto* layout = new QHBoxLayout(window_.get());
    recorder_ = new Recorder;
    recorder_->setObjectName(QStringLiteral("Panel1"));
    view_ = new TWebBrowser;
    view_->setObjectName(QStringLiteral("Emb"));
    derived_ = new DerivedBrowser;
    derived_->setObjectName(QStringLiteral("Emb2"));
    plain_ = new TWebBrowser;
    plain_->setObjectName(QStringLiteral("Emb3"));
    for (QWidget* widget : std::initializer_list<QWidget*>{recorder_, view_, derived_, plain_}) {
        layout->addWidget(widget, 1);
    }
    // Each menu is parented to the window so it is destroyed with it; the third view gets no menu.
    menu_ = new QMenu(window_.get());
    copy_ = menu_->addAction(QStringLiteral("Copy"));
    view_->SetPopupMenu(menu_);
    derivedMenu_ = new QMenu(window_.get());
    derivedMenu_->addAction(QStringLiteral("Other"));
    derived_->SetPopupMenu(derivedMenu_);
    window_->resize(800, 300);
    window_->show();
    // The pages are written after show, so each view has a page to click on before the first test
    // runs.
    for (TWebBrowser* view : {view_, static_cast<TWebBrowser*>(derived_), plain_}) {
        view->WritePage(QStringLiteral("<html><body>a page to click on</body></html>"));
    }
}

void WbPopupTest::cleanupTestCase() {
    window_.reset();
}

void WbPopupTest::ARightClickOverTheViewShowsItsOwnMenuAtThePointer() {
    const ViewRightButtonCounter reached(view_);
    Shown shown;
    // Only the press is sent here; the menu is expected to open on the later release, not on the
    // press.
    QTest::mousePress(window_->windowHandle(), Qt::RightButton, {}, InWindow(view_));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);  // a press shows nothing
    QVERIFY2(CloseNextPopup(shown,
                            [this] {
                                QTest::mouseRelease(window_->windowHandle(), Qt::RightButton, {},
                                                    InWindow(view_));
                            }),
             "no menu after the release");
    QCOMPARE(shown.menu, menu_);
    // The menu must appear exactly where the pointer was, in global coordinates.
    QCOMPARE(shown.position, Over(view_));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(reached.count, 0);  // so the view's own handling never sees it
}

void WbPopupTest::TheMenusChoiceRunsWithTheViewAsItsComponent() {
    const QString selected = QStringLiteral("a page to click on");
    // The selection is made first, so an unchanged selection afterwards shows the right click
    // never reached the page.
    view_->SelectAll();
    QCOMPARE(view_->SelectedText(), selected);
    QSignalSpy copied(copy_, &QAction::triggered);
    const ViewRightButtonCounter reached(view_);
    Shown shown;
    QVERIFY(CloseNextPopup(
        shown, [this] { RightClick(view_); },
        [](QWidget* menu) {
            // Down then Return picks the menu's only action, Copy, so the action must fire exactly
            // once.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }));
    QCOMPARE(shown.menu, menu_);
    QCOMPARE(copied.count(), 1);
    QCOMPARE(reached.count, 0);  // the click never reached the page
    QCOMPARE(view_->SelectedText(), selected);
}

void WbPopupTest::EachViewShowsItsOwnMenu() {
    Shown shown;
    QVERIFY(CloseNextPopup(shown, [this] { RightClick(derived_); }));
    QCOMPARE(shown.menu, derivedMenu_);
}

void WbPopupTest::ARightClickOverThePageWhileTheMenuIsOpenOnlyClosesIt() {
    std::vector<QPoint> shownAt;
    const QPoint elsewhere = Over(view_) + QPoint(20, 30);
    // A zero-delay timer fires once the event loop runs, which is while the menu opened by the
    // right click below is showing. It records that menu and then right-clicks elsewhere over the
    // page.
    QTimer::singleShot(0, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu != nullptr);
        shownAt.push_back(menu->pos());
        // While the menu is open, a right click over the page: Qt hands it to the menu.
        QTimer::singleShot(0, [&] {
            if (QWidget* again = QApplication::activePopupWidget()) {
                shownAt.push_back(again->pos());
                again->close();
            }
        });
        QTest::mouseClick(window_->windowHandle(), Qt::RightButton, {},
                          window_->mapFromGlobal(elsewhere));
        // Closes the first menu if the second click left it open, so the right click below can
        // return.
        if (QWidget* stillOpen = QApplication::activePopupWidget()) {
            stillOpen->close();
        }
    });
    const ViewRightButtonCounter reached(view_);
    RightClick(view_);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // Exactly one position means the second click closed the menu without showing another.
    QCOMPARE(shownAt, std::vector<QPoint>{Over(view_)});
    QCOMPARE(reached.count, 0);
}

void WbPopupTest::AViewWithoutAMenuSwallowsRightClicksAndShowsNothing() {
    const ViewRightButtonCounter reached(plain_);
    Shown shown;
    // False because no menu came, which also leaves `shown` at its defaults.
    QVERIFY(!CloseNextPopup(shown, [this] { RightClick(plain_); }));
    QCOMPARE(shown.menu, nullptr);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(reached.count, 0);
}

void WbPopupTest::RightClicksOverOtherControlsPassUntouched() {
    recorder_->rightButtonEvents.clear();
    RightClick(recorder_);
    QCOMPARE(recorder_->rightButtonEvents,
             (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

// Only right presses and releases over a view, with or without a menu, are to be discarded.
// Double-clicks, other buttons, moves, the wheel, other controls and points outside every window
// pass through.
void WbPopupTest::TheHooksDecision_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("discarded");
    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    const int doubleClick = QEvent::MouseButtonDblClick;
    const int move = QEvent::MouseMove;
    const int wheel = QEvent::Wheel;
    QTest::newRow("right press, view") << press << int(Qt::RightButton) << "Emb" << true;
    QTest::newRow("right release, view without menu")
        << release << int(Qt::RightButton) << "Emb3" << true;
    QTest::newRow("right double-click, view")
        << doubleClick << int(Qt::RightButton) << "Emb" << false;
    QTest::newRow("left press, view") << press << int(Qt::LeftButton) << "Emb" << false;
    QTest::newRow("left release, view") << release << int(Qt::LeftButton) << "Emb" << false;
    QTest::newRow("left double-click, view")
        << doubleClick << int(Qt::LeftButton) << "Emb" << false;
    QTest::newRow("middle press, view") << press << int(Qt::MiddleButton) << "Emb" << false;
    QTest::newRow("move, view") << move << int(Qt::NoButton) << "Emb" << false;
    QTest::newRow("wheel, view") << wheel << int(Qt::NoButton) << "Emb" << false;
    QTest::newRow("right press, other control")
        << press << int(Qt::RightButton) << "Panel1" << false;
    QTest::newRow("right release, other control")
        << release << int(Qt::RightButton) << "Panel1" << false;
    QTest::newRow("right release, outside the windows")
        << release << int(Qt::RightButton) << "" << false;
}

void WbPopupTest::TheHooksDecision() {
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(QString, over);
    QFETCH(bool, discarded);
    const QWidget* control = over.isEmpty() ? nullptr : window_->findChild<QWidget*>(over);
    // With no control named, the point lies 300 pixels up and left of the window's origin, outside
    // any window of the test.
    const QPoint point =
        control != nullptr ? Over(control) : window_->mapToGlobal(QPoint(-300, -300));
    // QSinglePointEvent is the common base of QWheelEvent and QMouseEvent, so one RunMouseHooks
    // call covers both kinds. The wheel delta of 120 is one standard notch.
    std::unique_ptr<QSinglePointEvent> event;
    if (type == QEvent::Wheel) {
        event =
            std::make_unique<QWheelEvent>(QPointF(), QPointF(point), QPoint(), QPoint(0, 120),
                                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    } else {
        event = std::make_unique<QMouseEvent>(static_cast<QEvent::Type>(type), QPointF(),
                                              QPointF(point), Qt::MouseButton(button),
                                              Qt::MouseButton(button), Qt::NoModifier);
    }
    QCOMPARE(RunMouseHooks(*event, nullptr), discarded);
    // Deciding alone must never open a menu, whatever the decision was.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void WbPopupTest::TheChainsOwnDecisionIsKept() {
    // Hooks installed before WbPopup's run after it; its decision for other events is theirs.
    FinalizeWbPopup();
    bool olderDiscards = true;
    const MouseHookHandle older = InstallMouseHook([&](MouseHookCall&) { return olderDiscards; });
    InitializeWbPopup();
    int rightEventsSeenByNewer = 0;
    const MouseHookHandle newer = InstallMouseHook([&](MouseHookCall& call) {
        rightEventsSeenByNewer += call.Button() == Qt::RightButton ? 1 : 0;
        return call.CallNext();
    });
    const QMouseEvent leftPress(QEvent::MouseButtonPress, QPointF(), QPointF(Over(view_)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QMouseEvent rightPress(QEvent::MouseButtonPress, QPointF(), QPointF(Over(view_)),
                                 Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The left press passes through WbPopup to the older hook, so the result follows
    // olderDiscards: first true, then false.
    QVERIFY(RunMouseHooks(leftPress, nullptr));
    olderDiscards = false;
    QVERIFY(!RunMouseHooks(leftPress, nullptr));
    // The right press is discarded by WbPopup without consulting the older hook. The newer hook
    // counts it as its only right-button event, since the two left presses add nothing.
    QVERIFY(RunMouseHooks(rightPress, nullptr));
    QCOMPARE(rightEventsSeenByNewer, 1);
    RemoveMouseHook(newer);
    RemoveMouseHook(older);
}

void WbPopupTest::AfterFinalizationRightClicksReachTheView() {
    // This removes the hook reinstalled in the test before, leaving no hook that discards right
    // presses.
    FinalizeWbPopup();
    const QMouseEvent rightPress(QEvent::MouseButtonPress, QPointF(), QPointF(Over(view_)),
                                 Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QVERIFY(!RunMouseHooks(rightPress, nullptr));
    // Without the hook a right click reaches the view, where the tests above count none.
    const ViewRightButtonCounter reached(plain_);
    RightClick(plain_);
    QVERIFY(reached.count > 0);
    FinalizeWbPopup();  // a second removal does nothing
    InitializeWbPopup();
    // Reinstalled, the hook discards right presses again, and main's closing FinalizeWbPopup has a
    // hook to remove.
    QVERIFY(RunMouseHooks(rightPress, nullptr));
}

}  // namespace vombra

// QTEST_MAIN cannot be used, because the hook must be installed before the QApplication is
// constructed.
int main(int argc, char** argv) {
    // As at program start: the hook comes before the application object and any window.
    vombra::InitializeWbPopup();
    int result = 0;
    {
        // The application and the test object live in this block, so both are destroyed before the
        // hook is finalized.
        QApplication application(argc, argv);
        vombra::WbPopupTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    vombra::FinalizeWbPopup();
    return result;
}
#include "wbpopup_qtest.moc"
