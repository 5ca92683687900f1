/*
 * Installs Qt's own French texts, loaded from the qtbase files for French as spoken in France in
 * Qt's translations folder, on the application.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installFrenchQtTexts(QCoreApplication* application) {
    auto* translator = new QTranslator(application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        qWarning("Qt's French texts not found in %s: Qt's own texts stay in English",
                 qPrintable(folder));
        // The application owns the translator, but one that failed to load is freed now instead of
        // being kept until exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
