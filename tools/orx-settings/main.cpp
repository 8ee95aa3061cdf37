// orx-settings FILE get KEY
// orx-settings FILE set KEY VALUE
//
// Reads or writes one key ("GROUP/KEY") of an INI settings file with QSettings, as another copy
// of the program does. get prints the value and a line end, and ends with 3 when the file lacks
// the key; set writes the value as text and ends with 1 when the file could not be written.

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool get = arguments.size() == 3 && arguments.at(1) == QLatin1String("get");
    const bool set = arguments.size() == 4 && arguments.at(1) == QLatin1String("set");
    if (!get && !set) {
        err << "usage: orx-settings FILE get KEY | orx-settings FILE set KEY VALUE" << Qt::endl;
        return 2;
    }
    QSettings settings(arguments.at(0), QSettings::IniFormat);
    const QString key = arguments.at(2);
    if (get) {
        if (!settings.contains(key))
            return 3;
        out << settings.value(key).toString() << Qt::endl;
        return 0;
    }
    settings.setValue(key, arguments.at(3));
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : 1;
}
