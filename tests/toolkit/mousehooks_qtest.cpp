/*
 * Tests the mouse hook chain: InstallMouseHook adds procedures and RunMouseHooks runs them newest
 * first, each going on through MouseHookCall::CallNext and returning true to discard the event.
 * The first group drives the chain directly with a hand-made right-button press and no window. The
 * second checks that real Qt input reaches the chain once per event, including from a hook
 * installed in main before the QApplication exists. HookScope removes each test's hooks when the
 * test returns, and init and cleanup give each test a fresh ReportRecorder.
 */
#include "toolkit/mousehooks.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "tests/support/reportrecorder.h"
#include "tests/support/spontaneousevent.h"
#include "toolkit/application.h"
#include "toolkit/webbrowser.h"

namespace vombra {

namespace {

// Counts what reaches the chain from a hook installed before the application object existed.
int eventsSeenByTheEarlyHook = 0;

// One procedure call as a test saw it: the event type, the button and the target widget.
struct Seen {
    QEvent::Type type;
    Qt::MouseButton button;
    QWidget* target;
};

// A right-button press at local (1, 2); tests pass a global position when a procedure looks at it.
QMouseEvent Press(const QPoint& globalPosition = QPoint(10, 20)) {
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(globalPosition),
                       Qt::RightButton, Qt::RightButton, Qt::NoModifier);
}

// Removes the hooks a test installed, also when it fails.
class HookScope {
public:
    // Runs even when a QVERIFY or QCOMPARE returns from the test early, so no procedure that
    // captures the test's locals outlives them.
    ~HookScope() {
        for (const MouseHookHandle& handle : handles_) {
            RemoveMouseHook(handle);
        }
    }
    // Keeps every handle, an empty one too, since removing an empty handle does nothing; one test
    // calls this from inside a running procedure.
    MouseHookHandle Install(MouseHookProc proc) {
        handles_.push_back(InstallMouseHook(std::move(proc)));
        return handles_.back();
    }

private:
    std::vector<MouseHookHandle> handles_;
};

}  // namespace

class MouseHooksTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The chain itself, without a window.
    void TheNewestProcedureRunsFirst();
    void TheChainsDecisionComesBackThroughEachProcedure();
    void AProcedureThatDoesNotCallNextStopsTheChain();
    void CallingNextTwiceRunsTheRestOnce();
    void RemovedProceduresAreNotCalledAgainEvenDuringARun();
    void AHookInstalledDuringARunSeesOnlyLaterEvents();
    void TheChainMayRunAgainInsideAProcedure();
    void AFailingProcedureIsReportedAndTheEventGoesOn();
    void TheCallDescribesTheEvent();
    void AnEmptyProcedureInstallsNothing();

    // The application's events.
    void AHookInstalledBeforeTheApplicationSeesItsEvents();
    void EachClickReachesTheChainOnce();
    void ADoubleClickOnTheWindowReachesTheChainAsARealOneDoes();
    void APointerMoveReachesTheChainOnce();
    void AWheelTurnReachesTheChainOnce();
    void ClicksOnThePageReachTheChainOnce();
    void ADiscardedPressReachesNoWidget();

private:
    // Emplaced before and reset after each test, so each test starts with no reported texts.
    std::optional<ReportRecorder> recorder_;
};

void MouseHooksTest::init() {
    recorder_.emplace();
}

void MouseHooksTest::cleanup() {
    recorder_.reset();
}

// All three procedures call on; they run 3, 2, 1, and going on past the oldest answers false, so
// the event is kept.
void MouseHooksTest::TheNewestProcedureRunsFirst() {
    HookScope hooks;
    std::vector<int> order;
    for (int hook = 1; hook <= 3; ++hook) {
        hooks.Install([&order, hook](MouseHookCall& call) {
            order.push_back(hook);
            return call.CallNext();
        });
    }
    const QMouseEvent press = Press();
    QVERIFY(!RunMouseHooks(press, nullptr));
    QCOMPARE(order, (std::vector<int>{3, 2, 1}));
}

// The oldest's answer travels back through CallNext in the newer procedure: false keeps the event,
// and once the oldest discards, the whole run returns true.
void MouseHooksTest::TheChainsDecisionComesBackThroughEachProcedure() {
    HookScope hooks;
    bool oldestDiscards = false;
    hooks.Install([&](MouseHookCall& call) { return call.CallNext() || oldestDiscards; });
    hooks.Install([](MouseHookCall& call) { return call.CallNext(); });
    const QMouseEvent press = Press();
    QVERIFY(!RunMouseHooks(press, nullptr));
    oldestDiscards = true;
    QVERIFY(RunMouseHooks(press, nullptr));
}

// The newest returns true without going on, so the older procedure never runs and that true is the
// run's result.
void MouseHooksTest::AProcedureThatDoesNotCallNextStopsTheChain() {
    HookScope hooks;
    int oldestCalls = 0;
    hooks.Install([&](MouseHookCall&) { return ++oldestCalls, false; });
    hooks.Install([](MouseHookCall&) { return true; });
    const QMouseEvent press = Press();
    QVERIFY(RunMouseHooks(press, nullptr));
    QCOMPARE(oldestCalls, 0);
}

// The second CallNext does not run the oldest again but gives back the same true, so the run
// discards and the oldest counts one call.
void MouseHooksTest::CallingNextTwiceRunsTheRestOnce() {
    HookScope hooks;
    int oldestCalls = 0;
    hooks.Install([&](MouseHookCall&) { return ++oldestCalls, true; });
    hooks.Install([](MouseHookCall& call) { return call.CallNext() && call.CallNext(); });
    const QMouseEvent press = Press();
    QVERIFY(RunMouseHooks(press, nullptr));
    QCOMPARE(oldestCalls, 1);
}

// The first run calls the oldest. In the second, the newer procedure removes it before going on,
// so it is skipped in that same run and in the third. Removing it again, or removing an empty
// handle, does nothing, and a handle still tests true after its procedure is gone.
void MouseHooksTest::RemovedProceduresAreNotCalledAgainEvenDuringARun() {
    HookScope hooks;
    int oldestCalls = 0;
    const MouseHookHandle oldest =
        hooks.Install([&](MouseHookCall&) { return ++oldestCalls, true; });
    bool removeDuringRun = false;
    hooks.Install([&](MouseHookCall& call) {
        if (removeDuringRun) {
            RemoveMouseHook(oldest);
        }
        return call.CallNext();
    });
    const QMouseEvent press = Press();
    QVERIFY(RunMouseHooks(press, nullptr));
    removeDuringRun = true;
    QVERIFY(!RunMouseHooks(press, nullptr));
    QVERIFY(!RunMouseHooks(press, nullptr));
    QCOMPARE(oldestCalls, 1);
    RemoveMouseHook(oldest);
    RemoveMouseHook(MouseHookHandle());
    QVERIFY(!MouseHookHandle());
    QVERIFY(oldest);
}

// A procedure installed during a run is left out of that run and runs from the next event on.
void MouseHooksTest::AHookInstalledDuringARunSeesOnlyLaterEvents() {
    HookScope hooks;
    int laterCalls = 0;
    bool installed = false;
    hooks.Install([&](MouseHookCall& call) {
        if (!installed) {
            installed = true;
            hooks.Install([&](MouseHookCall& next) { return ++laterCalls, next.CallNext(); });
        }
        return call.CallNext();
    });
    const QMouseEvent press = Press();
    RunMouseHooks(press, nullptr);
    QCOMPARE(laterCalls, 0);
    RunMouseHooks(press, nullptr);
    QCOMPARE(laterCalls, 1);
}

// While handling the press, the newer procedure runs the chain again for a release. The oldest
// sees the release first and discards it, then the outer run resumes with the press, which the
// oldest keeps, so the outer result is false.
void MouseHooksTest::TheChainMayRunAgainInsideAProcedure() {
    HookScope hooks;
    std::vector<QPoint> seenByOldest;
    hooks.Install([&](MouseHookCall& call) {
        seenByOldest.push_back(call.GlobalPosition());
        return call.Type() == QEvent::MouseButtonRelease;
    });
    hooks.Install([&](MouseHookCall& call) {
        // As when a menu's loop runs inside a procedure and takes events of its own.
        if (call.GlobalPosition() == QPoint(1, 1)) {
            const QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(2, 2),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            if (!RunMouseHooks(release, nullptr)) {
                return false;
            }
        }
        return call.CallNext();
    });
    const QMouseEvent press = Press(QPoint(1, 1));
    QVERIFY(!RunMouseHooks(press, nullptr));
    QCOMPARE(seenByOldest, (std::vector<QPoint>{QPoint(2, 2), QPoint(1, 1)}));
}

// The oldest throws, the report is recorded as "Hook failed.", and the run returns false although
// the newer procedure would answer true; the failure ends the run and the event is kept.
void MouseHooksTest::AFailingProcedureIsReportedAndTheEventGoesOn() {
    HookScope hooks;
    hooks.Install([](MouseHookCall&) -> bool { throw std::runtime_error("Hook failed"); });
    hooks.Install([](MouseHookCall& call) { return call.CallNext() || true; });
    const QMouseEvent press = Press();
    QVERIFY(!RunMouseHooks(press, nullptr));
    QCOMPARE(recorder_->texts, std::vector<QString>{"Hook failed."});
}

// The call exposes the type, the button, the target passed to RunMouseHooks, the global position,
// and through Event() the mouse event with its modifiers.
void MouseHooksTest::TheCallDescribesTheEvent() {
    HookScope hooks;
    QWidget target;
    std::vector<Seen> seen;
    QPoint position;
    Qt::KeyboardModifiers modifiers;
    hooks.Install([&](MouseHookCall& call) {
        seen.push_back({call.Type(), call.Button(), call.Target()});
        position = call.GlobalPosition();
        modifiers = call.Event().modifiers();
        return false;
    });
    const QMouseEvent press = Press(QPoint(30, 40));
    RunMouseHooks(press, &target);
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].type, QEvent::MouseButtonPress);
    QCOMPARE(seen[0].button, Qt::RightButton);
    QCOMPARE(seen[0].target, &target);
    QCOMPARE(position, QPoint(30, 40));
    QCOMPARE(modifiers, Qt::NoModifier);
}

// An empty procedure gives an empty handle, which tests false.
void MouseHooksTest::AnEmptyProcedureInstallsNothing() {
    QVERIFY(!InstallMouseHook(MouseHookProc()));
}

// The hook installed in main before the QApplication existed counts both the press and the release
// of one click.
void MouseHooksTest::AHookInstalledBeforeTheApplicationSeesItsEvents() {
    QPushButton button;
    button.show();
    const int before = eventsSeenByTheEarlyHook;
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(eventsSeenByTheEarlyHook, before + 2);
}

// Qt passes the unhandled right click on the plain widget up to its parents, yet the chain sees
// each press and release once, with the clicked widget as target. The button still emits clicked
// once, so procedures that go on let events through.
void MouseHooksTest::EachClickReachesTheChainOnce() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Button"));
    auto* plain = new QWidget;  // leaves clicks to its parents
    plain->setMinimumSize(50, 50);
    layout->addWidget(button);
    layout->addWidget(plain);
    window.show();
    HookScope hooks;
    std::vector<Seen> seen;
    hooks.Install([&](MouseHookCall& call) {
        seen.push_back({call.Type(), call.Button(), call.Target()});
        return call.CallNext();
    });
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(plain, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(seen.size(), std::size_t{4});
    const std::vector<std::pair<QEvent::Type, QWidget*>> expected = {
        {QEvent::MouseButtonPress, button},
        {QEvent::MouseButtonRelease, button},
        {QEvent::MouseButtonPress, plain},
        {QEvent::MouseButtonRelease, plain}};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        QCOMPARE(seen[index].type, expected[index].first);
        QCOMPARE(seen[index].target, expected[index].second);
    }
    QCOMPARE(seen[2].button, Qt::RightButton);
}

// A double click sent through the window handle must reach the chain as press, release,
// double-click, release; any moves are left out of the comparison.
void MouseHooksTest::ADoubleClickOnTheWindowReachesTheChainAsARealOneDoes() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    HookScope hooks;
    std::vector<QEvent::Type> seen;
    hooks.Install([&](MouseHookCall& call) {
        if (call.Type() != QEvent::MouseMove) {
            seen.push_back(call.Type());
        }
        return call.CallNext();
    });
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(seen,
             (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}));
}

void MouseHooksTest::APointerMoveReachesTheChainOnce() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* inner = new QWidget;  // no mouse tracking: Qt hands moves to its parents too
    inner->setMinimumSize(100, 100);
    layout->addWidget(inner);
    window.show();
    HookScope hooks;
    std::vector<QWidget*> moveTargets;
    hooks.Install([&](MouseHookCall& call) {
        if (call.Type() == QEvent::MouseMove) {
            moveTargets.push_back(call.Target());
        }
        return call.CallNext();
    });
    // The move is sent to the window at the point over inner; the chain must record it once, with
    // inner as the target.
    QTest::mouseMove(window.windowHandle(),
                     window.mapFromGlobal(inner->mapToGlobal(QPoint(10, 10))));
    QCOMPARE(moveTargets, std::vector<QWidget*>{inner});
}

void MouseHooksTest::AWheelTurnReachesTheChainOnce() {
    QListWidget list;
    for (int item = 0; item < 100; ++item) {
        list.addItem(QString::number(item));
    }
    list.show();
    HookScope hooks;
    int turns = 0;
    hooks.Install([&](MouseHookCall& call) {
        turns += call.Type() == QEvent::Wheel ? 1 : 0;
        return call.CallNext();
    });
    QWidget* viewport = list.viewport();
    const QPoint centre = viewport->rect().center();
    // One notch of −120 on the vertical axis, with no pixel delta.
    QWheelEvent turn(QPointF(centre), QPointF(viewport->mapToGlobal(centre)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is delivered the way input from the system arrives; the scrolled list proves it
    // was handled, and the chain must count it once.
    DeliverAsTheSystem(viewport, turn);
    QVERIFY(list.verticalScrollBar()->value() > 0);
    QCOMPARE(turns, 1);
}

void MouseHooksTest::ClicksOnThePageReachTheChainOnce() {
    auto view = std::make_unique<TWebBrowser>();
    view->resize(300, 200);
    view->show();
    HookScope hooks;
    std::vector<Seen> seen;
    hooks.Install([&](MouseHookCall& call) {
        if (call.Type() != QEvent::MouseMove) {
            seen.push_back({call.Type(), call.Button(), call.Target()});
        }
        return call.CallNext();
    });
    // A right click on the browser window gives one press and one release in the chain, with the
    // press targeted at the browser's viewport.
    QTest::mouseClick(view->windowHandle(), Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(seen.size(), std::size_t{2});
    QCOMPARE(seen[0].target, view->viewport());
    QCOMPARE(seen[1].type, QEvent::MouseButtonRelease);
}

void MouseHooksTest::ADiscardedPressReachesNoWidget() {
    QPushButton button;
    button.show();
    HookScope hooks;
    // Discards every press and keeps all other events.
    hooks.Install([](MouseHookCall& call) {
        return call.CallNext() || call.Type() == QEvent::MouseButtonPress;
    });
    QSignalSpy pressed(&button, &QPushButton::pressed);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // One click goes to the widget and one through the window handle; on both paths the discarded
    // press must keep the button from seeing a press or emitting clicked.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(button.windowHandle(), Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
}

}  // namespace vombra

int main(int argc, char** argv) {
    // Installed before the QApplication is built and removed after it is destroyed, so this hook
    // spans the whole lifetime of the application.
    const vombra::MouseHookHandle early = vombra::InstallMouseHook([](vombra::MouseHookCall& call) {
        ++vombra::eventsSeenByTheEarlyHook;
        return call.CallNext();
    });
    int result = 0;
    {
        QApplication application(argc, argv);
        vombra::MouseHooksTest test;
        // qExec runs every private slot, calling init before each one and cleanup after it.
        result = QTest::qExec(&test, argc, argv);
    }
    vombra::RemoveMouseHook(early);
    return result;
}
#include "mousehooks_qtest.moc"
