/*
 * Judges typed text by patterns that must fit the whole string, and shows a refusal on the widget
 * itself. The format checks look at text alone, while mark changes the field. The length check
 * takes two steps: refuseLongerThanLimit leaves the limit as a property on the line edit, and
 * lengthRefusal reads it later.
 */
#include "fieldcheck.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>
#include <QWidget>

#include <limits>

namespace {

const char RefusedStyle[] = "background-color: rgb(255, 0, 0);";
const char LengthLimitProperty[] = "orxLengthLimit";

bool matchesWhole(const QString &pattern, const QString &text)
{
    // The group keeps an alternation in the pattern inside both anchors, and \z, unlike $, refuses
    // a trailing line break.
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(pattern)).match(text).hasMatch();
}

} // namespace

namespace FieldCheck {

bool isEmailAddress(const QString &text)
{
    return matchesWhole(QStringLiteral("[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+"), text);
}

bool isPhoneNumber(const QString &text)
{
    return matchesWhole(QStringLiteral("\\+?[0-9]([0-9 ()/-]*[0-9])?"), text);
}

bool isPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt alone would also take "+80" or " 80"; the digits-only pattern refuses both, while
    // "080" passes as 80.
    return ok && matchesWhole(QStringLiteral("[0-9]+"), text) && port >= 1 && port <= 65535;
}

QString tooLongText(int maxLength)
{
    return QString::fromUtf8("Največ %1 znakov").arg(maxLength);
}

bool mark(QWidget *field, const QString &reason)
{
    field->setStyleSheet(reason.isEmpty() ? QString() : QLatin1String(RefusedStyle));
    field->setToolTip(reason);
    if (!reason.isEmpty())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
    return reason.isEmpty();
}

void takeAnyLength(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<short>::max());
}

void refuseLongerThanLimit(QLineEdit *edit)
{
    // Read before takeAnyLength raises it to 32767; a second call on the same edit would store
    // 32767 as the limit.
    edit->setProperty(LengthLimitProperty, edit->maxLength());
    takeAnyLength(edit);
}

QString lengthRefusal(const QLineEdit *edit)
{
    const int limit = edit->property(LengthLimitProperty).toInt();
    // Without the property toInt gives 0, which counts as no limit.
    return limit > 0 && edit->text().size() > limit ? tooLongText(limit) : QString();
}

} // namespace FieldCheck
