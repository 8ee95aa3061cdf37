/*
 * Runs the settings tool once for each read or write and turns its exit code and output into an
 * answer. A failed start, a timeout, a crash and a non-zero exit code end alike, as no value or
 * false.
 */
#include "othersettingscopy.h"

#include "eventwaits.h"
#include "testsupport.h"

#include <QProcess>

namespace {

// The copy's exit code, and what it printed; -1 when it did not end well.
int runCopy(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess copy;
    copy.start(TestSupport::toolPath(QStringLiteral("orx-settings")), arguments);
    if (!copy.waitForFinished(EventWaitMs) || copy.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = copy.readAllStandardOutput();
    return copy.exitCode();
}

} // namespace

namespace OtherSettingsCopy {

std::optional<QString> value(const QString &fileName, const QString &key)
{
    QByteArray output;
    if (runCopy({ fileName, QStringLiteral("get"), key }, &output) != 0)
        return std::nullopt;
    // Takes off just the output's one closing character; trimming would also lose blanks that
    // belong to the value.
    return QString::fromUtf8(output).chopped(1);
}

bool setValue(const QString &fileName, const QString &key, const QString &value)
{
    return runCopy({ fileName, QStringLiteral("set"), key, value }) == 0;
}

} // namespace OtherSettingsCopy
