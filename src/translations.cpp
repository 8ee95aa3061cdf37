#include "translations.h"

#include "logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt 5 takes the texts of standard buttons from the context "QPlatformTheme", which the
// translation of Debian 12 does not have; it has the same texts under "QDialogButtonBox".
class QtTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || qstrcmp(context, "QPlatformTheme") != 0)
            return text;
        return QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
    }
};

} // namespace

bool installSlovenianTranslations(QCoreApplication *app)
{
    const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    QLocale::setDefault(slovenian);
    auto *translator = new QtTranslator(app);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!translator->load(slovenian, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qCWarning(lcUi) << "installSlovenianTranslations: no qt_sl.qm in" << folder;
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}
