// The floor of the stack: a program that only opens a web view of the entry pane's size and
// renders one short page. Reports the same moments as startup_vombra, then runs until it is
// told to quit (SIGTERM).
//
//     startup_floor [DICTIONARY_FOLDER]
//
// Given a dictionary, it also answers keys as the search box does, with the least work the
// stack allows: each letter typed (Ctrl+A first selects the typed text, so that the next
// letter replaces it) looks up the first headword that begins with the text and writes its
// entry page into the view, unless that page is shown already.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "dictionary/entrypage.h"
#include "dictionary/headwords.h"
#include "dictionary/linelist.h"

namespace {

class KeyLookup : public QObject {
public:
    KeyLookup(QWebEngineView& view, const std::string& folder)
        : view_(view) {
        headwords_.LoadFromFile(folder + "/Synonyms.ogl");
        entries_.LoadFromFile(folder + "/Synonyms.uvs");
        header_ = vombra::PageHeaderText();
        footer_ = vombra::PageFooterText();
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
            std::string entry = entries_.Get(row);
            vombra::BoldHeadword(entry, headwords_.Get(row));
            vombra::bench::WritePage(
                view_, QString::fromStdU16String(vombra::AnsiToUtf16(header_ + entry + footer_)),
                [] {});
        }
        return true;
    }

private:
    QWebEngineView& view_;
    vombra::LineList headwords_;
    vombra::LineList entries_;
    std::string header_;
    std::string footer_;
    QString typed_;
    bool selected_ = false;
    int shown_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    auto* view = new QWebEngineView();
    view->resize(525, 470);
    new vombra::bench::PaneReporter(*view);
    vombra::bench::FrameProbe probe(*view);
    KeyLookup* lookup = nullptr;
    if (argc > 1) {
        lookup = new KeyLookup(*view, argv[1]);
        application.installEventFilter(lookup);
    }
    bool rendered = false;
    QObject::connect(view, &QWebEngineView::loadFinished, &probe, [&](bool ok) {
        if (!ok || rendered) {
            return;
        }
        rendered = true;
        vombra::bench::ReportFirstPage(probe);
    });
    view->setHtml(
        QStringLiteral("<html><body><div><b>ABANDON</b> leave, desert, quit</div>"
                       "</body></html>"));
    view->show();
    QApplication::exec();

    delete lookup;
    delete view;
    return rendered ? 0 : 1;
}
