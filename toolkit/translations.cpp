#include "toolkit/translations.h"

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "dictionary/translation.h"

namespace vombra {

namespace {

// Where the build puts the program's compiled translations (qt_add_translations).
constexpr char kProgramTranslations[] = ":/i18n";

// Loads a translation and installs it for the application's lifetime; false when there is none.
bool Install(const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        return false;
    }
    QCoreApplication::installTranslator(translator.release());
    return true;
}

}  // namespace

void InstallTranslations() {
    for (const std::string& language : MessageLanguages()) {
        const QString suffix = QString::fromStdString(language);
        if (Install(QStringLiteral("vombra_") + suffix,
                    QString::fromLatin1(kProgramTranslations))) {
            Install(QStringLiteral("qtbase_") + suffix,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return;
        }
    }
}

}  // namespace vombra
