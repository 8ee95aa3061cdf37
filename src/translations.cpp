#include "translations.h"

#include "logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installSlovenianTranslations(QCoreApplication *app)
{
    const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    QLocale::setDefault(slovenian);
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!translator->load(slovenian, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qCWarning(lcUi) << "installSlovenianTranslations: no qt_sl.qm in" << folder;
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}
