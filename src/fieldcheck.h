#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Checks of typed fields that have a format, and the mark a refused field carries: red, the
// reason as its tip and shown at the field. A field is refused with its reason, never cut or
// cleared.
namespace FieldCheck {

// "ime@domena.si": one "@", no blanks, a dot in the domain.
bool isEmailAddress(const QString &text);
// Digits with blanks, "+", "-", "/" and brackets between them.
bool isPhoneNumber(const QString &text);
// A TCP port, 1 to 65535.
bool isPort(const QString &text);

// What a field whose text is longer than it may be says.
QString tooLongText(int maxLength);

// Marks the field refused with the reason, or clears its mark when the reason is empty; returns
// whether it is accepted. A refused field's reason is shown at the field.
bool mark(QWidget *field, const QString &reason);
// The line edit takes any length, so that a longer text is refused by a check, not cut.
void takeAnyLength(QLineEdit *edit);
// The line edit's own length limit becomes its check (lengthRefusal), and it takes any length.
void refuseLongerThanLimit(QLineEdit *edit);
// tooLongText of the limit kept by refuseLongerThanLimit while the text is longer; else empty.
QString lengthRefusal(const QLineEdit *edit);

} // namespace FieldCheck
