// What the user reads in each language: the window's caption, the Copy menu, the About box, an
// error of the program, one of the launcher and the launcher's help. Each row starts programs
// under its locale, as a user does: this test itself as the window (--show-texts), the real
// program and the real launcher of the build's stage. The locales come from make_locales.sh.
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <iostream>

#include "about/formabout.h"
#include "dictionary/errors.h"
#include "dictionary/translation.h"
#include "tests/gui/formfixture.h"
#include "toolkit/translations.h"

namespace vombra {
namespace {

// The argument that makes main run ShowTexts instead of the tests; TextsFollowTheLanguage starts
// this same binary with it under each row's environment.
const QString kShowTexts = "--show-texts";

// The window's side, in a process of the row's locale: the texts one a line.
int ShowTexts(int argc, char** argv) {
    // The widgets below need an application object, and main returns before making its own in this
    // mode.
    QApplication application(argc, argv);
    // Same catalogue folder and install order as AboutBoxUnderCIsUnchanged uses, so both read the
    // stage's texts.
    UseMessageCatalogue(VOMBRA_STAGE_DIR "/share/locale");
    InstallTranslations();
    // Records what Guarded reports; the first record becomes the fifth line, or an empty line when
    // nothing was reported.
    ReportRecorder reports;
    // ListIndexError(5) is the program error each row expects, with the 5 kept in every translated
    // message.
    Guarded([] { throw ListIndexError(5); });
    // A one-headword dictionary is enough for the fixture to build the form whose caption and Copy
    // item are read.
    FormFixture::Files files;
    files.headwords = "A\r\n";
    files.entries = "a\r\n";
    FormFixture fixture(files);
    TAbout about;
    // The order matches the window column: caption, Copy, About caption, the three About labels
    // joined by | into one line, then the error.
    const QStringList lines{
        fixture.Form().windowTitle(),
        fixture.Form().Copy1->text(),
        about.windowTitle(),
        about.findChild<QLabel*>("Label1")->text() + "|" +
            about.findChild<QLabel*>("Label2")->text() + "|" +
            about.findChild<QLabel*>("Label3")->text(),
        reports.texts.empty() ? QString() : reports.texts.front(),
    };
    // std::endl adds a final newline, so split('\n') yields an empty last item; the test compares
    // only the first window.size() lines.
    std::cout << lines.join('\n').toStdString() << std::endl;
    return 0;
}

class LocaleTest : public QObject {
    Q_OBJECT

private:
    // The row's environment over a clean one: the private locales, no locale variable but
    // those the row sets.
    static QProcessEnvironment Environment(const QString& settings) {
        // Starts empty rather than from the system environment, so no LANG, LC_* or LANGUAGE of
        // the caller leaks into a row.
        QProcessEnvironment environment;
        for (const char* kept : {"PATH", "HOME", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) {
            environment.insert(kept, qEnvironmentVariable(kept));
        }
        // LOCPATH makes the C library load locales from the build's folder, so the rows need no
        // installed locales.
        environment.insert("LOCPATH", VOMBRA_LOCALES_DIR);
        for (const QString& setting : settings.split(' ', Qt::SkipEmptyParts)) {
            // Splits at the first '=': "LC_MESSAGES=uk_UA.UTF-8" gives the name LC_MESSAGES and
            // the value uk_UA.UTF-8; section with only a start index keeps the rest of the string.
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
        }
        return environment;
    }

    // Standard output and error of a program run to its end.
    static QString Run(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Output and errors come through one channel, so the messages compared below match
        // whichever stream the program writes them to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // waitForFinished also returns false when the program could not start; either way the
        // returned text matches no expectation and names the program in the failure.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return "did not end: " + program;
        }
        return QString::fromUtf8(process.readAll());
    }

private slots:
    void TextsFollowTheLanguage_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("window");  // caption, Copy, About caption and text, error
        QTest::addColumn<QString>("programError");
        QTest::addColumn<QString>("launcherError");
        QTest::addColumn<QString>("helpLine");  // the first line after the usage

        const QStringList english{"Vombra: Dictionary of Synonyms", "Copy", "About Vombra",
                                  "Vombra 1.00|© 2026 Vombra|vombra.example",
                                  "List index out of bounds (5)"};
        const QString englishProgram = "Vombra: Nothing to look up: the text is empty.\n";
        const QString englishLauncher = "vombra: unknown option --bogus\n";
        const QString englishHelp =
            "Starts Vombra, the dictionary of synonyms, or brings its "
            "running window to the front.";
        const QStringList russian{"Vombra: словарь синонимов", "Копировать", "О программе Vombra",
                                  "Vombra 1.00|© 2026 Vombra|vombra.example",
                                  "Индекс списка вне допустимого диапазона (5)"};
        const QString russianProgram = "Vombra: Нечего искать: текст пуст.\n";
        const QString russianLauncher = "vombra: неизвестный параметр --bogus\n";
        const QString russianHelp =
            "Запускает Vombra, словарь синонимов, или выводит уже "
            "открытое окно на передний план.";

        QTest::newRow("ru") << "LANG=ru_RU.UTF-8" << russian << russianProgram << russianLauncher
                            << russianHelp;
        // LC_MESSAGES decides the language of messages even though LANG names English.
        QTest::newRow("uk, LC_MESSAGES over LANG")
            << "LANG=en_US.UTF-8 LC_MESSAGES=uk_UA.UTF-8"
            << QStringList{"Vombra: словник синонімів", "Копіювати", "Про програму Vombra",
                           "Vombra 1.00|© 2026 Vombra|vombra.example",
                           "Індекс списку поза межами (5)"}
            << "Vombra: Нічого шукати: текст порожній.\n"
            << "vombra: невідомий параметр --bogus\n"
            << "Запускає Vombra, словник синонімів, або виводить уже відкрите вікно на передній "
               "план.";
        // LC_ALL overrides both LANG and LC_MESSAGES.
        QTest::newRow("bg, LC_ALL over the rest")
            << "LANG=ru_RU.UTF-8 LC_MESSAGES=ru_RU.UTF-8 LC_ALL=bg_BG.UTF-8"
            << QStringList{"Vombra: речник на синонимите", "Копиране", "Относно Vombra",
                           "Vombra 1.00|© 2026 Vombra|vombra.example",
                           "Индексът на списъка е извън границите (5)"}
            << "Vombra: Няма какво да се търси: текстът е празен.\n"
            << "vombra: непозната опция --bogus\n"
            << "Стартира Vombra, речника на синонимите, или извежда отворения му прозорец "
               "отпред.";
        // LANGUAGE is a list tried in order: de has no translation, as the de_DE row shows, so ru,
        // the next entry, is used.
        QTest::newRow("LANGUAGE, its first language with a translation")
            << "LANG=de_DE.UTF-8 LANGUAGE=de:ru" << russian << russianProgram << russianLauncher
            << russianHelp;
        QTest::newRow("C") << "LANG=C" << english << englishProgram << englishLauncher
                           << englishHelp;
        // Under the C locale LANGUAGE is not consulted, so English is expected.
        QTest::newRow("C ignores LANGUAGE") << "LC_ALL=C LANGUAGE=ru" << english << englishProgram
                                            << englishLauncher << englishHelp;
        QTest::newRow("en_US") << "LANG=en_US.UTF-8" << english << englishProgram << englishLauncher
                               << englishHelp;
        QTest::newRow("de_DE, no translation")
            << "LANG=de_DE.UTF-8" << english << englishProgram << englishLauncher << englishHelp;
    }

    void TextsFollowTheLanguage() {
        QFETCH(QString, settings);
        QFETCH(QStringList, window);
        QFETCH(QString, programError);
        QFETCH(QString, launcherError);
        QFETCH(QString, helpLine);
        const QProcessEnvironment environment = Environment(settings);

        // This binary itself, in --show-texts mode, so the window's texts come from a process
        // running under the row's locale.
        const QString shown =
            Run(QCoreApplication::applicationFilePath(), {kShowTexts}, environment);
        QCOMPARE(shown.split('\n').mid(0, window.size()), window);

        const QString stage = VOMBRA_STAGE_DIR;
        // An empty --lookup text gives the program's error; the whole output must match, final
        // newline included.
        QCOMPARE(Run(stage + "/libexec/vombra/Vombra", {"--lookup", ""}, environment),
                 programError);
        const QString launcher = stage + "/bin/vombra";
        // Only the start is compared, since more text may follow the first line.
        QVERIFY(Run(launcher, {"--bogus"}, environment).startsWith(launcherError));
        const QStringList help = Run(launcher, {"--help"}, environment).split('\n');
        // Any line of the help may hold the sentence; on failure the whole help is printed.
        QVERIFY2(help.contains(helpLine), qPrintable(help.join('\n')));
    }

    // Under C the About box is drawn exactly as before the program had translations: the
    // picture was taken of the box as it was.
    void AboutBoxUnderCIsUnchanged() {
        // Runs in this test process, under the locale the test itself was started with.
        UseMessageCatalogue(VOMBRA_STAGE_DIR "/share/locale");
        InstallTranslations();
        TAbout about;
        // Both images are converted to RGB32, so the comparison is of pixels and not of stored
        // formats.
        const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected =
            QImage(VOMBRA_TEST_SOURCE_DIR "/about-C.png").convertToFormat(QImage::Format_RGB32);
        if (shown != expected) {
            // The picture is saved in the working folder, which the failure message calls the
            // build.
            shown.save("about-C.shown.png");
            QFAIL("the About box differs from about-C.png: see about-C.shown.png in the build");
        }
    }
};

}  // namespace
}  // namespace vombra

int main(int argc, char** argv) {
    // Checked before any QApplication exists, since ShowTexts makes its own.
    if (argc == 2 && argv[1] == vombra::kShowTexts) {
        return vombra::ShowTexts(argc, argv);
    }
    QApplication application(argc, argv);
    vombra::LocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "locale_qtest.moc"
