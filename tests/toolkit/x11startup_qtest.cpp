/*
 * Tests X11 launch handling against a live X server: reading the time out of a startup ID, and
 * what serving a launch does to a shown window. A LaunchWatcher opens a second connection that
 * listens on the root window. It collects activation requests, reassembles startup-info messages
 * and reads the _NET_STARTUP_ID property of a window. The program's requests travel on Qt's own
 * connection, so each window test first polls CaughtUpWith until a mark, sent after a round trip
 * on that connection, comes back; only then are the watcher's records complete enough to check.
 */
#include "toolkit/x11startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "toolkit/startupid.h"
#include "toolkit/windowactivation.h"

namespace vombra {

namespace {

// Far beyond any time of a server started moments ago, so that Qt cannot have seen it.
constexpr std::uint32_t kLaunchTime = 4'000'000'000U;

// xcb replies and events are allocated with malloc and must be released with free; this pointer
// frees a reply when it leaves scope.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The fields of one _NET_ACTIVE_WINDOW client message: the window it names and its first two data
// words, which the window test compares with source 1 and with kLaunchTime.
struct Activation {
    xcb_window_t window;
    std::uint32_t source;
    std::uint32_t time;
};

// What a window manager and a desktop's launch feedback see of the window, on a connection of
// their own: the requests to activate a window and the launch messages that reach the root
// window, and the launch ID on a window.
class LaunchWatcher {
public:
    // The null display name takes the display from the DISPLAY environment variable, and the first
    // screen's root is watched. Selecting both masks on the root means client messages sent to the
    // root with either mask reach this connection. The flush puts the selection in place before
    // the program acts.
    LaunchWatcher()
        : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t events =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection_);
    }
    // Deleting _NET_SUPPORTED keeps one test's claim of activation support from carrying over into
    // the next test on the same server.
    ~LaunchWatcher() {
        xcb_delete_property(connection_, root_, Atom("_NET_SUPPORTED"));
        xcb_disconnect(connection_);
    }
    LaunchWatcher(const LaunchWatcher&) = delete;
    LaunchWatcher& operator=(const LaunchWatcher&) = delete;

    // Says whether the window manager supports _NET_ACTIVE_WINDOW, as window managers do.
    void SupportActivation(bool supported) {
        if (supported) {
            const xcb_atom_t hint = Atom("_NET_ACTIVE_WINDOW");
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTED"),
                                XCB_ATOM_ATOM, 32, 1, &hint);
        } else {
            xcb_delete_property(connection_, root_, Atom("_NET_SUPPORTED"));
        }
        // A round trip: once the focus reply is back, the server has applied the property change,
        // so the program under test sees the new _NET_SUPPORTED value.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Whether everything the program's connection asked of the server before the first call
    // has reached the watcher: the first call puts a mark behind it, and the watcher reads
    // until the mark comes.
    bool CaughtUpWith(xcb_connection_t* program) {
        // Only the first call sends the mark, because QTRY_VERIFY2 calls this repeatedly. The
        // round trip on the program's connection first makes the server finish the program's
        // earlier requests. The mark is then sent with the property-change mask, which this
        // connection selected on the root, so it arrives after every event those requests caused.
        if (!markSent_) {
            std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
            xcb_client_message_event_t mark{};
            mark.response_type = XCB_CLIENT_MESSAGE;
            mark.format = 32;
            mark.window = root_;
            mark.type = Atom("VOMBRA_TEST_MARK");
            xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&mark));
            xcb_flush(connection_);
            markSent_ = true;
        }
        // Read does not block, so each call drains what has come so far and the retry loop
        // supplies the waiting.
        Read();
        return markSeen_;
    }

    // Reads up to 1024 32-bit units of the property as UTF8_STRING. A missing property or one of
    // another type gives a zero-length value, and a failed request gives no reply; both end in an
    // empty string.
    std::string StartupIdOf(xcb_window_t window) {
        const ReplyPointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, Atom("_NET_STARTUP_ID"),
                                                    Atom("UTF8_STRING"), 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply) {
            return {};
        }
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    std::vector<Activation> activations;
    std::vector<std::string> startupMessages;

private:
    // Interns the name with only_if_exists 0, creating the atom if needed. Each call is a full
    // round trip to the server.
    xcb_atom_t Atom(const char* name) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)),
                                name),
                nullptr),
            &std::free);
        return reply->atom;
    }

    // Event codes carry 0x80 when they came through SendEvent, as every message here does, so the
    // mask strips that bit before the client-message check.
    void Read() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                Take(*reinterpret_cast<xcb_client_message_event_t*>(event));
            }
            std::free(event);
        }
    }

    void Take(const xcb_client_message_event_t& message) {
        if (message.type == Atom("VOMBRA_TEST_MARK")) {
            markSeen_ = true;
        } else if (message.type == Atom("_NET_ACTIVE_WINDOW")) {
            activations.push_back({message.window, message.data.data32[0], message.data.data32[1]});
        } else if (message.type == Atom("_NET_STARTUP_INFO_BEGIN") ||
                   message.type == Atom("_NET_STARTUP_INFO")) {
            // Startup-info text arrives in 20-byte pieces per sending window. BEGIN starts a fresh
            // text, and each further piece is appended to that window's text.
            std::string& pieces = pieces_[message.window];
            if (message.type == Atom("_NET_STARTUP_INFO_BEGIN")) {
                pieces.clear();
            }
            const auto* bytes = reinterpret_cast<const char*>(message.data.data8);
            const std::size_t length = strnlen(bytes, 20);
            pieces.append(bytes, length);
            // A piece shorter than 20 bytes holds a NUL and ends the text. For example, a 45-byte
            // text comes as 20, 20 and 5 bytes, and the third piece completes it. A text of
            // exactly 40 bytes ends with an all-NUL piece of length 0.
            if (length < 20) {
                startupMessages.push_back(pieces);
            }
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::map<xcb_window_t, std::string> pieces_;
    bool markSent_ = false;
    bool markSeen_ = false;
};

// Qt's own xcb connection, the one the code under test sends its requests on.
xcb_connection_t* ProgramConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

}  // namespace

class X11StartupTest : public QObject {
    Q_OBJECT

private slots:
    void TheTimeIsTheNumberAfterTheLastTimeMark_data();
    void TheTimeIsTheNumberAfterTheLastTimeMark();
    void TheWindowServesTheLaunch_data();
    void TheWindowServesTheLaunch();
    void WithoutATokenNoLaunchIsServed();
};

void X11StartupTest::TheTimeIsTheNumberAfterTheLastTimeMark_data() {
    QTest::addColumn<QString>("startupId");
    // Row values range up to 4294967295, so the column is 64-bit to hold every uint32_t plus -1.
    QTest::addColumn<qint64>("time");  // -1: none
    QTest::newRow("a launcher's ID") << "kde-launch-1234-5_TIME82311" << qint64{82311};
    QTest::newRow("the last mark counts") << "a_TIME1_TIME2" << qint64{2};
    QTest::newRow("the largest time") << "x_TIME4294967295" << qint64{4294967295};
    QTest::newRow("no mark") << "launch-7" << qint64{-1};
    QTest::newRow("no number") << "launch_TIME" << qint64{-1};
    QTest::newRow("more after the number") << "launch_TIME12x" << qint64{-1};
    QTest::newRow("beyond 32 bits") << "launch_TIME4294967296" << qint64{-1};
    QTest::newRow("zero, which X reads as now") << "launch_TIME0" << qint64{-1};
    QTest::newRow("a sign") << "launch_TIME-5" << qint64{-1};
}

void X11StartupTest::TheTimeIsTheNumberAfterTheLastTimeMark() {
    QFETCH(QString, startupId);
    QFETCH(qint64, time);
    const std::optional<std::uint32_t> found = StartupIdTime(startupId.toStdString());
    // An empty result maps to -1, so found and not-found cases share one column.
    QCOMPARE(found ? qint64{*found} : qint64{-1}, time);
}

void X11StartupTest::TheWindowServesTheLaunch_data() {
    QTest::addColumn<QString>("startupId");
    QTest::addColumn<bool>("managerActivates");
    QTest::addColumn<bool>("activated");
    QTest::addColumn<QString>("removeMessage");
    // The check below accepts an activation only if its time is at least kLaunchTime. Only a time
    // taken from this ID can pass, not any time Qt learned from the server.
    const QString withTime = QStringLiteral("launch-1_TIME%1").arg(kLaunchTime);
    QTest::newRow("a time, and a manager that activates")
        << withTime << true << true << "remove: ID=" + withTime;
    QTest::newRow("a manager that does not activate")
        << withTime << false << false << "remove: ID=" + withTime;
    // Without a time in the ID the window is not activated even though the manager supports
    // activation, yet the launch is still ended with a remove message.
    QTest::newRow("no time") << "launch-2" << true << false << "remove: ID=launch-2";
    // The remove message quotes the ID and escapes its quotes and backslashes; a"b\c becomes
    // "a\"b\\c. The message is well over 20 bytes, so it also exercises the watcher's reassembly
    // of pieces.
    QTest::newRow("quotes and backslashes, in several pieces")
        << QStringLiteral(R"(a"b\c-%1_TIME%1)").arg(kLaunchTime) << true << true
        << QStringLiteral(R"(remove: ID="a\"b\\c-%1_TIME%1")").arg(kLaunchTime);
}

void X11StartupTest::TheWindowServesTheLaunch() {
    QFETCH(QString, startupId);
    QFETCH(bool, managerActivates);
    QFETCH(bool, activated);
    QFETCH(QString, removeMessage);
    // The watcher exists before the window is shown, so its root selection is already active when
    // the program sends anything.
    LaunchWatcher watcher;
    watcher.SupportActivation(managerActivates);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto windowId = static_cast<xcb_window_t>(window.winId());

    QCOMPARE(ServeX11Launch(*window.windowHandle(), startupId.toStdString()), activated);

    QTRY_VERIFY2(watcher.CaughtUpWith(ProgramConnection()), "the server did not pass a mark on");
    QCOMPARE(watcher.StartupIdOf(windowId), startupId.toStdString());
    // Exactly one startup message is expected, the remove, whether or not the window was
    // activated.
    QCOMPARE(watcher.startupMessages, std::vector<std::string>{removeMessage.toStdString()});
    const bool activatedAtTheLaunchTime = std::any_of(
        watcher.activations.begin(), watcher.activations.end(), [&](const Activation& request) {
            // Source indication 1 is the value the EWMH specification gives to requests from
            // applications.
            return request.window == windowId && request.source == 1 && request.time >= kLaunchTime;
        });
    QCOMPARE(activatedAtTheLaunchTime, activated);
}

void X11StartupTest::WithoutATokenNoLaunchIsServed() {
    LaunchWatcher watcher;
    watcher.SupportActivation(true);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With an empty token, no startup message may be sent and no _NET_STARTUP_ID property may be
    // set on the window.
    ActivateWindowFor(window, std::string());

    QTRY_VERIFY2(watcher.CaughtUpWith(ProgramConnection()), "the server did not pass a mark on");
    QVERIFY(watcher.startupMessages.empty());
    QCOMPARE(watcher.StartupIdOf(static_cast<xcb_window_t>(window.winId())), std::string());
}

}  // namespace vombra

QTEST_MAIN(vombra::X11StartupTest)
#include "x11startup_qtest.moc"
