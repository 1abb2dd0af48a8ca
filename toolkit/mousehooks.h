#pragma once

#include <cstdint>
#include <functional>

#include <QEvent>
#include <QPoint>

class QSinglePointEvent;
class QWidget;

namespace vombra {

struct MouseHookRun;

// One call of a hook procedure for one mouse event of the application: a button pressed,
// released or double-clicked, the pointer moved, or the wheel turned. Every such event that
// the system (or QTest) delivers to a widget of the program reaches the hooks once, before
// the widget and its filters see it. Events that code sends itself (QApplication::sendEvent,
// not spontaneous) do not.
class MouseHookCall {
public:
    // QEvent::MouseButtonPress, MouseButtonRelease, MouseButtonDblClick, MouseMove or Wheel.
    QEvent::Type Type() const;
    // The button that the event is about; Qt::NoButton for moves and wheel turns.
    Qt::MouseButton Button() const;
    // The pointer's position on the screen when the event happened.
    QPoint GlobalPosition() const;
    // The widget that the event is for (the widget under the pointer, or the one that holds
    // the mouse while a button is down).
    QWidget* Target() const;
    // The event itself. Qt keeps a pointer's positions in one place for all its events, so an
    // event delivered meanwhile (inside a nested loop) moves these positions too; the values
    // above are those of the moment the chain was called.
    const QSinglePointEvent& Event() const;

    // Runs the procedures installed before this one, and answers whether one of them decided
    // to discard the event. A procedure that does not call it keeps the event from them.
    // Called again, it answers the same without running them again.
    bool CallNext();

private:
    friend struct MouseHookRun;
    MouseHookCall(const MouseHookRun& run, std::size_t position);

    const MouseHookRun& run_;
    std::size_t position_;
    bool nextCalled_ = false;
    bool nextDiscards_ = false;
};

// A hook procedure: answers true to discard the event (no widget gets it), false to let it go
// on. A procedure normally calls call.CallNext() first and answers what it answered unless it
// handles the event itself:
//     [](MouseHookCall& call) {
//         const bool discard = call.CallNext();
//         if (call.Type() == QEvent::MouseButtonDblClick) { timer.SetEnabled(true); }
//         return discard;
//     }
// A procedure may run a nested event loop (a menu's exec); the hooks are called for the events
// of that loop as for any other.
using MouseHookProc = std::function<bool(MouseHookCall& call)>;

// Names one installed procedure; a default-constructed handle names none.
class MouseHookHandle {
public:
    MouseHookHandle() = default;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const MouseHookHandle&) const = default;

private:
    friend MouseHookHandle InstallMouseHook(MouseHookProc);
    friend void RemoveMouseHook(MouseHookHandle);
    explicit MouseHookHandle(std::uint64_t id)
        : id_(id) {}
    std::uint64_t id_ = 0;
};

// Puts the procedure at the head of the chain: the procedure installed last runs first. It may
// be called before the application object exists; the hooks see events once it does. Answers
// a handle that names none for an empty procedure.
MouseHookHandle InstallMouseHook(MouseHookProc proc);

// Takes the procedure out of the chain, also while the chain is running: a removed procedure
// is not called again. Removing a handle that names none, or twice, does nothing.
void RemoveMouseHook(MouseHookHandle handle);

// Runs the chain for one event, as the application does for each mouse event, and answers
// whether the event is to be discarded. An error raised by a procedure is reported, and the
// event then goes on.
bool RunMouseHooks(const QSinglePointEvent& event, QWidget* target);

}  // namespace vombra
