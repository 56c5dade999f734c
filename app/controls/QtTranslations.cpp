#include "app/controls/QtTranslations.h"

#include "resources/EmbeddedStrings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> installed;
    return installed;
}
} // namespace

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations(unsigned short languageId) {
    if (auto& old = Installed()) {
        QCoreApplication::removeTranslator(old.get());
        old.reset();
    }
    // Dates, sizes and numbers that Qt's widgets show follow the interface,
    // not the system. Files and reports never read this locale: they write C.
    QLocale::setDefault(languageId == kLangItalian
                            ? QLocale(QLocale::Italian, QLocale::Italy)
                            : QLocale(QLocale::English, QLocale::UnitedStates));
    if (languageId != kLangItalian)
        return true;
    // "qt_it" gathers the catalogues of the Qt modules (qtbase, multimedia).
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_it"), QtTranslationsFolder()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    Installed() = std::move(translator);
    return true;
}
