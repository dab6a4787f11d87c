#include "qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace stellpult {

bool LoadQtTranslation(QCoreApplication& application) {
    QLocale locale = QLocale::system();
    // LANG=C or an English desktop: the program speaks German all the same.
    if (locale.language() != QLocale::German) locale = QLocale(QLocale::German, QLocale::Germany);
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace stellpult
