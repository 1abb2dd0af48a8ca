#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "mainform/mainform.h"
#include "tests/support/scratchfolder.h"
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
        Application::SetReportSink(
            [this](const QString&, const QString& text) { reports.push_back(text); });
        InitializeWbPopup();
        form_ = new TForm1();
        Form1 = form_;
        form_->resize(772, 496);
    }

    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    ~FormFixture() {
        delete form_;
        FinalizeMainForm();
        FinalizeWbPopup();
        Application::SetReportSink(nullptr);
    }

    TForm1& Form() { return *form_; }

    // Shows the window and waits until the start-up's pages are in the pane.
    void Start(int expectedPages = kPagesWrittenAtStart) {
        QSignalSpy written(form_->Emb, &TWebBrowser::pageWritten);
        form_->ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        while (written.count() < expectedPages && written.wait(10000)) {
        }
        QCOMPARE(written.count(), expectedPages);
    }

    // Runs the action and waits for the page that it writes.
    template <typename Action>
    void ExpectPage(Action action) {
        QSignalSpy written(form_->Emb, &TWebBrowser::pageWritten);
        action();
        if (written.isEmpty()) {
            QVERIFY(written.wait(10000));
        }
    }

    // One notch, delivered as the system delivers it, so that the window's routing sees it.
    static void TurnWheelTowardsTheUser(QWidget* target) {
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                          Qt::MouseEventSynthesizedBySystem);
        DeliverAsTheSystem(target, wheel);
    }

    // The value of a script run in the page shown; invalid when there is no answer in 10 s.
    QVariant Evaluate(const QString& script) {
        QVariant value;
        QEventLoop loop;
        form_->Emb->page()->runJavaScript(script, [&](const QVariant& result) {
            value = result;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return value;
    }

    // The body of the page shown, as the engine has it.
    QString BodyHtml() {
        return Evaluate("document.body ? document.body.innerHTML : ''").toString();
    }

    std::string Read(const std::string& name) const { return folder_.Read(name); }

    std::string FullPath(const std::string& name) const {
        return std::filesystem::absolute(name).lexically_normal().string();
    }

    std::vector<QString> reports;

private:
    WorkingFolder folder_;
    TForm1* form_ = nullptr;
};

}  // namespace vombra
