#include "toolkit/mousehooks.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QSinglePointEvent>
#include <QWidget>

#include "toolkit/application.h"

namespace vombra {

namespace {

struct MouseHookEntry {
    std::uint64_t id;
    MouseHookProc proc;
    bool removed = false;
};

using Chain = std::vector<std::shared_ptr<MouseHookEntry>>;

// The chain, newest first. A running chain keeps the version it started with, so procedures
// may install and remove hooks while they run.
std::shared_ptr<const Chain>& CurrentChain() {
    static std::shared_ptr<const Chain> chain = std::make_shared<const Chain>();
    return chain;
}

bool IsMouseHookEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

// Hands the application's mouse events to the chain.
class MouseHookFilter final : public QObject {
public:
    explicit MouseHookFilter(QObject* application)
        : QObject(application) {
        application->installEventFilter(this);
    }

protected:
    // The system delivers each mouse event to the widget under the pointer (or the one holding
    // the mouse) as a spontaneous event. What Qt then hands on (to a parent when the widget
    // leaves the event alone, from a scroll area to its scroll bar) is not spontaneous or not
    // for a widget, so each event reaches the chain once.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsMouseHookEvent(event->type()) || !event->spontaneous() ||
            !receiver->isWidgetType()) {
            return false;
        }
        if (!RunMouseHooks(*static_cast<QSinglePointEvent*>(event),
                           static_cast<QWidget*>(receiver))) {
            return false;
        }
        event->accept();  // a discarded event goes to no parent either
        return true;
    }
};

void InstallMouseHookFilter() {
    new MouseHookFilter(QCoreApplication::instance());
}

}  // namespace

// One run of the chain for one event: the chain as it was when the event came, and what the
// event was then.
struct MouseHookRun {
    MouseHookRun(const QSinglePointEvent& event, QWidget* target)
        : event(event)
        , target(target)
        , type(event.type())
        , button(event.button())
        , globalPosition(event.globalPosition().toPoint())
        , chain(CurrentChain()) {}

    // Runs the first procedure from `position` on that is still installed.
    bool From(std::size_t position) const {
        for (; position < chain->size(); ++position) {
            const std::shared_ptr<MouseHookEntry> entry = (*chain)[position];
            if (!entry->removed) {
                MouseHookCall call(*this, position);
                return entry->proc(call);
            }
        }
        return false;
    }

    const QSinglePointEvent& event;
    QWidget* const target;
    const QEvent::Type type;
    const Qt::MouseButton button;
    const QPoint globalPosition;
    const std::shared_ptr<const Chain> chain;
};

MouseHookCall::MouseHookCall(const MouseHookRun& run, std::size_t position)
    : run_(run)
    , position_(position) {}

QEvent::Type MouseHookCall::Type() const {
    return run_.type;
}

Qt::MouseButton MouseHookCall::Button() const {
    return run_.button;
}

QPoint MouseHookCall::GlobalPosition() const {
    return run_.globalPosition;
}

QWidget* MouseHookCall::Target() const {
    return run_.target;
}

const QSinglePointEvent& MouseHookCall::Event() const {
    return run_.event;
}

bool MouseHookCall::CallNext() {
    if (!nextCalled_) {
        nextCalled_ = true;
        nextDiscards_ = run_.From(position_ + 1);
    }
    return nextDiscards_;
}

MouseHookHandle InstallMouseHook(MouseHookProc proc) {
    if (!proc) {
        return {};
    }
    static bool filterRegistered = false;
    if (!filterRegistered) {
        // Runs now when the application object exists, else when it is created.
        qAddPreRoutine(&InstallMouseHookFilter);
        filterRegistered = true;
    }
    static std::uint64_t lastId = 0;
    auto entry = std::make_shared<MouseHookEntry>(MouseHookEntry{++lastId, std::move(proc)});
    auto chain = std::make_shared<Chain>();
    chain->push_back(entry);
    chain->insert(chain->end(), CurrentChain()->begin(), CurrentChain()->end());
    CurrentChain() = std::move(chain);
    return MouseHookHandle(entry->id);
}

void RemoveMouseHook(MouseHookHandle handle) {
    auto chain = std::make_shared<Chain>(*CurrentChain());
    const auto found = std::find_if(chain->begin(), chain->end(),
                                    [&](const auto& entry) { return entry->id == handle.id_; });
    if (found == chain->end()) {
        return;
    }
    (*found)->removed = true;
    chain->erase(found);
    CurrentChain() = std::move(chain);
}

bool RunMouseHooks(const QSinglePointEvent& event, QWidget* target) {
    const MouseHookRun run(event, target);
    bool discard = false;
    // Two references: small enough for std::function to hold without allocating, since this
    // runs for every mouse event.
    Guarded([&run, &discard] { discard = run.From(0); });
    return discard;
}

}  // namespace vombra
