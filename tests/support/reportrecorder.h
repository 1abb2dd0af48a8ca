#pragma once

#include <vector>

#include <QString>

#include "toolkit/application.h"

namespace vombra {

// Takes the application's reports while it lives, in place of the message box, and keeps
// their titles and texts in order.
class ReportRecorder final {
public:
    ReportRecorder() {
        Application::SetReportSink([this](const QString& title, const QString& text) {
            titles.push_back(title);
            texts.push_back(text);
        });
    }
    ~ReportRecorder() { Application::SetReportSink({}); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    std::vector<QString> titles;
    std::vector<QString> texts;
};

}  // namespace vombra
