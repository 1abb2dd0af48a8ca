#pragma once

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mainform/mainform.h"
#include "tests/support/reportrecorder.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/showntext.h"
#include "tests/support/spontaneousevent.h"
#include "tests/support/waiting.h"
#include "toolkit/application.h"
#include "wbpopup/wbpopup.h"

namespace vombra {

// A working folder with a dictionary and a history, and the real main window started in it.
// The reports that the application would show are collected instead.
class FormFixture {
public:
    struct Files {
        std::string headwords;
        std::string entries;
        bool cfiles = true;
        std::string history;
        bool writeHistory = false;
        bool writeHeadwords = true;
        bool writeEntries = true;
    };

    explicit FormFixture(const Files& files) {
        std::filesystem::create_directory("Synonyms");
        if (files.cfiles) {
            std::filesystem::create_directory("CFiles");
        }
        if (files.writeHeadwords) {
            folder_.Write("Synonyms/Synonyms.ogl", files.headwords);
        }
        if (files.writeEntries) {
            folder_.Write("Synonyms/Synonyms.uvs", files.entries);
        }
        if (files.writeHistory) {
            folder_.Write("CFiles/history.trv", files.history);
        }
        InitializeWbPopup();
        form_ = new TForm1();
        form_->resize(772, 496);
    }

    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    ~FormFixture() {
        delete form_;
        FinalizeWbPopup();
    }

    TForm1& Form() { return *form_; }

    // Shows the window (its start-up writes its pages) and waits until it is exposed.
    void Start() {
        form_->ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
    }

    // One notch, delivered as the system delivers it, so that the window's routing sees it.
    static void TurnWheelTowardsTheUser(QWidget* target) {
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                          Qt::MouseEventSynthesizedBySystem);
        DeliverAsTheSystem(target, wheel);
    }

    // The text of the page shown, as the pane shows it.
    QString PageText() const { return form_->Emb->PageText(); }

    // Writes a page of the test's own into the pane: as long as it is shown, the window has
    // written no page since.
    void MarkPage() { form_->Emb->WritePage(QStringLiteral("marked by the test")); }
    bool PageMarked() const { return PageText() == QStringLiteral("marked by the test"); }

    // Where the pane shows a text, in the pane's viewport: found through its accessible text,
    // which the test installs (InstallWebBrowserAccessibility).
    QRect TextRect(const QString& text) const {
        return ShownTextRect(form_->Emb, form_->Emb->viewport(), text);
    }

    // Where the pane shows a text, in the window's coordinates: the middle of its first 40
    // pixels across (the start of a long word). Fails the test when the text is not shown.
    QPoint CentreOf(const QString& text) const {
        const QRect shown = TextRect(text);
        if (shown.isEmpty()) {
            QTest::qFail(qPrintable("the text " + text + " is not shown"), __FILE__, __LINE__);
        }
        const QPoint centre(shown.left() + std::min(shown.width(), 40) / 2, shown.center().y());
        return form_->Emb->viewport()->mapTo(form_, centre);
    }

    std::string Read(const std::string& name) const { return folder_.Read(name); }

    std::string FullPath(const std::string& name) const {
        return std::filesystem::absolute(name).lexically_normal().string();
    }

    const std::vector<QString>& Reports() const { return recorder_.texts; }

private:
    ReportRecorder recorder_;
    WorkingFolder folder_;
    TForm1* form_ = nullptr;
};

}  // namespace vombra
