/*
 * Checks the application's report helpers: how a title is made from a file name, when a report
 * text gets a full stop, and how Guarded, GuardedWithDeferredReport and the creation-error report
 * pass failures to the report sink. Each sink test installs a ReportRecorder, which replaces the
 * message box for that test's life. The deferred and creation tests also build a QCoreApplication
 * on a fixed program path, because they need an event loop or the program file name.
 */
#include "toolkit/application.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include "dictionary/errors.h"
#include "tests/support/reportrecorder.h"

namespace vombra {
namespace {

struct TitleCase {
    const char* fileName;
    const char* title;
};

class TitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, KeepsTheFirstLetterAndLowersTheRestUpToTheFirstDot) {
    EXPECT_EQ(TitleFromFileName(QString::fromUtf8(GetParam().fileName)),
              QString::fromUtf8(GetParam().title));
}

// The title keeps the first character, lowers the rest and stops at the first dot: "VoMbRa.tar.gz"
// gives "Vombra", and ".hidden" gives "" because the dot comes first.
INSTANTIATE_TEST_SUITE_P(
    FileNames, TitleTest,
    testing::Values(TitleCase{"Vombra", "Vombra"}, TitleCase{"VOMBRA.EXE", "Vombra"},
                    TitleCase{"vombra", "vombra"}, TitleCase{"VoMbRa.tar.gz", "Vombra"},
                    TitleCase{"X", "X"}, TitleCase{".hidden", ""}, TitleCase{"", ""},
                    TitleCase{"ÄÖÜ.bin", "Äöü"}, TitleCase{"a1B2-C", "a1b2-c"}));

struct ReportTextCase {
    std::string text;
    std::string report;
};

class ReportTextTest : public testing::TestWithParam<ReportTextCase> {};

// A full stop is added only when the last byte is above '.' (0x2E): "(3)" ends in ')' (0x29) and
// stays as it is, while any byte of 0x80 and above, such as "\xFF", gets one.
TEST_P(ReportTextTest, AddsAFullStopOnlyAfterACharacterAboveIt) {
    EXPECT_EQ(ReportText(GetParam().text), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTextTest,
    testing::Values(ReportTextCase{"Grid index out of range", "Grid index out of range."},
                    ReportTextCase{"List index out of bounds (3)", "List index out of bounds (3)"},
                    ReportTextCase{"", ""}, ReportTextCase{"Done.", "Done."},
                    ReportTextCase{"Stop!", "Stop!"},
                    ReportTextCase{"Path /", "Path /."},       // '/' is 0x2F, just above '.'
                    ReportTextCase{"dash -", "dash -"},        // '-' is 0x2D
                    ReportTextCase{"trailing ", "trailing "},  // a space is below '.'
                    ReportTextCase{"digit 0", "digit 0."},
                    ReportTextCase{"\xD0\xB4\xD0\xB0", "\xD0\xB4\xD0\xB0."},  // a UTF-8 last byte
                    ReportTextCase{"\xFF", "\xFF."}));

class ReportSinkTest : public testing::Test {
protected:
    // The recorder is declared before the two references, so it is constructed before they bind to
    // its vectors.
    ReportRecorder recorder;
    std::vector<QString>& titles = recorder.titles;
    std::vector<QString>& texts = recorder.texts;
};

// Exactly four reports come out. The ListIndexError text ends in ')' and so gets no full stop, and
// the thrown int is of no known class, so it gets the generic text.
TEST_F(ReportSinkTest, GuardedReportsEachKindOfExceptionAndLetsNoneEscape) {
    EXPECT_NO_THROW(Guarded([] { throw ListIndexError(7); }));
    EXPECT_NO_THROW(Guarded([] { throw Error("Grid index out of range"); }));
    EXPECT_NO_THROW(Guarded([] { throw std::runtime_error("Ошибка"); }));
    EXPECT_NO_THROW(Guarded([] { throw 42; }));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "List index out of bounds (7)");
    EXPECT_EQ(texts[1], "Grid index out of range.");
    EXPECT_EQ(texts[2], QString::fromUtf8("Ошибка."));
    EXPECT_EQ(texts[3], "An unexpected error occurred.");
    for (const QString& title : titles) {
        EXPECT_EQ(title, Application::Title());
    }
}

TEST_F(ReportSinkTest, GuardedRunsTheHandlerAndReportsNothingWhenItSucceeds) {
    bool ran = false;
    Guarded([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(texts.empty());
}

// Only checks that the sink's exception is caught inside Guarded; the recorder's destructor clears
// this sink afterwards.
TEST_F(ReportSinkTest, AFailingSinkDoesNotEscapeGuarded) {
    Application::SetReportSink(
        [](const QString&, const QString&) { throw std::runtime_error("sink failed"); });
    EXPECT_NO_THROW(Guarded([] { throw Error("first"); }));
}

// A report sink over an application whose program file is /opt/bin/Vombra.
class ApplicationTest : public ReportSinkTest {
protected:
    // argc and argv are declared before the application, so they are initialized before it uses
    // them, and as members they outlive it; programName is a writable buffer.
    int argc = 1;
    char programName[32] = "/opt/bin/Vombra";
    char* argv[2] = {programName, nullptr};
    QCoreApplication application{argc, argv};
};

// A failure while Qt paints is reported from the event loop, after the paint, and a paint
// that keeps failing meanwhile adds no second report.
class DeferredReportTest : public ApplicationTest {};

TEST_F(DeferredReportTest, IsMadeOnceTheEventLoopRuns) {
    bool ran = false;
    // Both failures happen before the event loop runs. Only the first is reported, after
    // processEvents; the second, which comes while the first report is still pending, adds
    // nothing.
    EXPECT_NO_THROW(GuardedWithDeferredReport([&ran] {
        ran = true;
        throw Error("Grid index out of range");
    }));
    EXPECT_NO_THROW(GuardedWithDeferredReport([] { throw ListIndexError(3); }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(texts.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, std::vector<QString>{"Grid index out of range."});

    // Once that report is done, the next failure is reported again.
    GuardedWithDeferredReport([] { throw ListIndexError(4); });
    QCoreApplication::processEvents();
    EXPECT_EQ(texts.back(), "List index out of bounds (4)");
    EXPECT_EQ(texts.size(), 2u);
}

TEST_F(DeferredReportTest, RunsTheHandlerAndReportsNothingWhenItSucceeds) {
    bool ran = false;
    GuardedWithDeferredReport([&ran] { ran = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(texts.empty());
}

// The report of an error that escapes the creation of the main window names the program file.
class CreationErrorTest : public ApplicationTest {
protected:
    QString Module() const { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }
};

TEST_F(CreationErrorTest, NamesClassModuleAndRaiseAddressAndReturnsExitCodeOne) {
    const ListIndexError error(3);
    // Formats the error's address as upper-case hex padded to the pointer width, 16 digits for
    // 8-byte pointers, to match the report text.
    const QString address = QString::number(reinterpret_cast<quintptr>(error.Address()), 16)
                                .toUpper()
                                .rightJustified(sizeof(void*) * 2, QLatin1Char('0'));

    EXPECT_EQ(ReportCreationError(error), 1);

    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(titles[0], "Application Error");
    EXPECT_EQ(texts[0], "Exception ListIndexError in module " + Module() + " at " + address +
                            ".\nList index out of bounds (3).");
    EXPECT_NE(error.Address(), nullptr);
}

TEST_F(CreationErrorTest, AddsAFullStopOnlyWhenTheTextDoesNotEndInOne) {
    // A std::runtime_error is reported with the class name Exception and an all-zero address.
    const QString zeroAddress(sizeof(void*) * 2, QLatin1Char('0'));
    const QString prefix =
        "Exception Exception in module " + Module() + " at " + zeroAddress + ".\n";
    EXPECT_EQ(CreationErrorText(std::runtime_error("Out of memory.")), prefix + "Out of memory.");
    EXPECT_EQ(CreationErrorText(std::runtime_error("(3)")), prefix + "(3).");
    // An empty text still gets the full stop, since it does not end in one.
    EXPECT_EQ(CreationErrorText(std::runtime_error("")), prefix + ".");
}

TEST_F(CreationErrorTest, AThrownObjectOfNoKnownClassIsReportedToo) {
    EXPECT_EQ(ReportCreationError(), 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("Exception Exception in module " + Module()));
}

}  // namespace
}  // namespace vombra
