#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Checks of typed fields that have a format, and the mark a refused field carries: red, the
// reason as its tip and shown at the field. A field is refused with its reason, never cut or
// cleared; only a typed text of a vehicle or its inspection is cut to its length, and says so.
namespace FieldCheck {

// The typed texts of a vehicle and its inspection.
enum class TypedText { Registration, Vin, Make, Model, Remark, FindingRemark };

// The most characters the text takes: what the register record and the paper's field hold.
int maxLength(TypedText text);
// What a field says when more was typed or pasted than it takes.
QString cutText(int maxLength);
// The field (a line edit, an editable combo box or a plain text edit) takes at most
// maxLength(text) characters. What is typed or pasted beyond them is dropped, and the field
// says so (cutText, shown at the field and as its tip while its text is that long).
void limitLength(QWidget *field, TypedText text);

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
// As mark, but the reason is shown at the field only when it turns refused or its reason
// changes, so that a field checked at every change of its form does not repeat it.
bool markOnChange(QWidget *field, const QString &reason);
// As mark, but the reason is not shown at the field: a form that says its refusals on a line of
// its own, so that no message lies over the field the user goes on to.
bool markWithoutTip(QWidget *field, const QString &reason);
// A refused line edit takes its reason shown at the field down once it is left, so that it does
// not lie over the fields around it; the field stays marked.
void takeReasonDownWhenLeft(QLineEdit *edit);
// What a Save kept off by refused fields says: "Ni mogoče shraniti:" and each refusal on a line
// of its own ("<field>: <reason>"); empty when there is none.
QString saveOffText(const QStringList &refusals);
// The tip of a Save kept off by refused fields: saveOffText; the button's own tip once there is
// none.
void explainSaveOff(QWidget *save, const QStringList &refusals);

// The line edit takes any length, so that a longer text is refused by a check, not cut.
void takeAnyLength(QLineEdit *edit);
// The line edit's own length limit becomes its check (lengthRefusal), and it takes any length.
void refuseLongerThanLimit(QLineEdit *edit);
// tooLongText of the limit kept by refuseLongerThanLimit while the text is longer; else empty.
QString lengthRefusal(const QLineEdit *edit);

} // namespace FieldCheck
