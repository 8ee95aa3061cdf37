#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "ORX3PadDesk: the application shell is not built yet.\n";
    return 0;
}
