// The floor of the stack: a program that only opens a bare Qt Widgets window of the entry
// pane's size showing a few lines of text (a QLabel). Reports the same moments as
// startup_vombra, then runs until it is told to quit (SIGTERM).
//
//     startup_floor [DICTIONARY_FOLDER]
//
// Given a dictionary, it also answers keys as the search box does, with the least work the
// stack allows: each letter typed (Ctrl+A first selects the typed text, so that the next
// letter replaces it) looks up the first headword that begins with the text and shows it with
// a few lines in the label, unless that headword is shown already.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/linelist.h"

namespace {

const QString kLines = QStringLiteral(
    "\nleave, desert, quit, forsake, drop, give up\n"
    "abandonment, desertion, dereliction");

class KeyLookup : public QObject {
public:
    KeyLookup(QLabel& label, const std::string& folder)
        : label_(label) {
        headwords_.LoadFromFile(folder + "/Synonyms.ogl");
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            selected_ = true;
            return true;
        }
        if (key->text().size() != 1 || !key->text()[0].isPrint()) {
            return false;
        }
        typed_ = selected_ ? key->text() : typed_ + key->text();
        selected_ = false;
        const int row =
            vombra::FindHeadword(headwords_, vombra::Utf16ToAnsi(typed_.toStdU16String()));
        if (row >= 0 && row != shown_) {
            shown_ = row;
            label_.setText(QString::fromStdU16String(vombra::AnsiToUtf16(headwords_.Get(row))) +
                           kLines);
        }
        return true;
    }

private:
    QLabel& label_;
    vombra::LineList headwords_;
    QString typed_;
    bool selected_ = false;
    int shown_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    auto* label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QStringLiteral("ABANDON") + kLines);
    label->resize(525, 470);
    new vombra::bench::PaneReporter(*label);
    auto* probe = new vombra::bench::PaintProbe(*label);
    KeyLookup* lookup = nullptr;
    if (argc > 1) {
        lookup = new KeyLookup(*label, argv[1]);
        application.installEventFilter(lookup);
    }
    new vombra::bench::FirstShow(*label, [probe] { vombra::bench::ReportFirstPage(*probe); });
    label->show();
    QApplication::exec();

    delete lookup;
    delete label;
    return 0;
}
