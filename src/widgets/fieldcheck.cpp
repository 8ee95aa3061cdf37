/*
 * Checks typed texts, holds them to a length and marks a refused field red with the reason as its
 * tip. What it has to remember lives on the widgets: a LengthLimit child for a text that is cut,
 * and properties for the last reason, a save button's own tip and a lifted length limit. The three
 * mark functions share setMark and differ in when the reason also pops up. A field either cuts its
 * text through limitLength, or takes it whole through refuseLongerThanLimit and has lengthRefusal
 * say that it is too long.
 */
#include "fieldcheck.h"

#include "record/visrecord.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <limits>
#include <memory>

namespace {

const char RefusedStyle[] = "background-color: rgb(255, 0, 0);";
const char LengthLimitProperty[] = "orxLengthLimit";
const char RefusalProperty[] = "orxRefusal";
const char OwnTipProperty[] = "orxOwnTip";

bool matchesWhole(const QString &pattern, const QString &text)
{
    // The group keeps both anchors around a pattern with alternatives, and \z refuses a trailing
    // line break that $ would let pass.
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(pattern)).match(text).hasMatch();
}

struct TypedTextLength
{
    FieldCheck::TypedText text;
    int maxLength;
};

// The registration as the register's query and the entry form take it; the VIN, make and model
// as long as the register query's other texts; a remark line as the station's list of prepared
// remarks holds it; a finding's remark as the visual record keeps it. The paper wraps or cuts
// each inside its field.
const TypedTextLength TypedTextLengths[] = {
    { FieldCheck::TypedText::Registration, 20 },
    { FieldCheck::TypedText::Vin, 40 },
    { FieldCheck::TypedText::Make, 40 },
    { FieldCheck::TypedText::Model, 40 },
    { FieldCheck::TypedText::Remark, 300 },
    { FieldCheck::TypedText::FindingRemark, VisRecord::RemarkLength },
};

// Says at its field that a text was cut to the field's length, and takes the word back, giving
// the field its own tip again, once the text is shorter.
class LengthLimit : public QObject
{
public:
    // The field's own tip is read here, so it has to be set before the limit is made.
    LengthLimit(QWidget *field, int maxLength)
        : QObject(field), m_field(field), m_maxLength(maxLength), m_ownTip(field->toolTip())
    {
    }

    int maxLength() const { return m_maxLength; }

    void sayCut()
    {
        const QString text = FieldCheck::cutText(m_maxLength);
        m_field->setToolTip(text);
        QToolTip::showText(m_field->mapToGlobal(QPoint(0, m_field->height())), text, m_field);
    }

    void lengthChanged(int length)
    {
        // At exactly the limit the word stays, since the cut itself leaves the text that long:
        // with 20 allowed, it goes at 19. A tip that has become something else meanwhile is left
        // alone.
        if (length < m_maxLength && m_field->toolTip() == FieldCheck::cutText(m_maxLength))
            m_field->setToolTip(m_ownTip);
    }

private:
    QWidget *m_field;
    int m_maxLength;
    QString m_ownTip;
};

void limitLineEdit(QLineEdit *edit, LengthLimit *limit)
{
    edit->setMaxLength(limit->maxLength());
    // A validator or an input mask rejects input too; only a full field means that the text was
    // cut.
    QObject::connect(edit, &QLineEdit::inputRejected, limit, [edit, limit] {
        if (edit->text().size() >= limit->maxLength())
            limit->sayCut();
    });
    QObject::connect(edit, &QLineEdit::textChanged, limit,
                     [limit](const QString &text) { limit->lengthChanged(text.size()); });
}

// A plain text edit has no length of its own: what a change put in beyond the length is taken
// out again, from the end of what it put in.
void limitPlainTextEdit(QPlainTextEdit *edit, LengthLimit *limit)
{
    QTextDocument *document = edit->document();
    // Shared by both handlers: contentsChange comes before textChanged, so the end of the change
    // is known when the cut is made.
    auto changeEnd = std::make_shared<int>(0);
    QObject::connect(document, &QTextDocument::contentsChange, limit,
                     [changeEnd](int position, int, int added) { *changeEnd = position + added; });
    QObject::connect(edit, &QPlainTextEdit::textChanged, limit, [document, changeEnd, limit] {
        // The count includes the document's closing paragraph separator.
        const int length = document->characterCount() - 1;
        limit->lengthChanged(length);
        const int excess = length - limit->maxLength();
        if (excess <= 0)
            return;
        // With 300 allowed, pasting 5 characters at position 10 into 298 gives a length of 303, an
        // excess of 3 and a change end of 15, so characters 12 to 15 go and the text after the
        // paste stays. The bounds keep both cursor positions inside the text.
        const int end = qBound(excess, *changeEnd, length);
        QTextCursor cursor(document);
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // This sends textChanged again from within the handler; the text then has just the allowed
        // length, and the inner call returns at an excess of 0.
        cursor.removeSelectedText();
        limit->sayCut();
    });
}

} // namespace

namespace FieldCheck {

bool isEmailAddress(const QString &text)
{
    return matchesWhole(QStringLiteral("[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+"), text);
}

bool isPhoneNumber(const QString &text)
{
    // Starts with a digit, or a plus and a digit, and ends with a digit: "+386 (1) 234" passes,
    // "(01) 234" and "041-" do not.
    return matchesWhole(QStringLiteral("\\+?[0-9]([0-9 ()/-]*[0-9])?"), text);
}

bool isPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt alone would also take a sign or surrounding spaces, as in "+80"; the pattern leaves
    // only digits.
    return ok && matchesWhole(QStringLiteral("[0-9]+"), text) && port >= 1 && port <= 65535;
}

int maxLength(TypedText text)
{
    for (const TypedTextLength &entry : TypedTextLengths) {
        if (entry.text == text)
            return entry.maxLength;
    }
    // A kind without an entry gets the length a QLineEdit allows by default, 32767.
    return std::numeric_limits<short>::max();
}

QString cutText(int maxLength)
{
    return QString::fromUtf8("Besedilo je skrajšano na %1 znakov").arg(maxLength);
}

void limitLength(QWidget *field, TypedText text)
{
    auto *limit = new LengthLimit(field, maxLength(text));
    auto *combo = qobject_cast<QComboBox *>(field);
    // An editable combo box is limited in its inner line edit, while the tip stays with the combo
    // box. A combo box without a line edit gets no limit.
    if (auto *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(field))
        limitLineEdit(edit, limit);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        limitPlainTextEdit(plain, limit);
}

QString tooLongText(int maxLength)
{
    return QString::fromUtf8("Največ %1 znakov").arg(maxLength);
}

namespace {

void showAtField(QWidget *field, const QString &reason)
{
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
}

void setMark(QWidget *field, const QString &reason)
{
    // An empty reason clears the whole style sheet and tip, so a field marked here cannot keep its
    // own.
    field->setStyleSheet(reason.isEmpty() ? QString() : QLatin1String(RefusedStyle));
    field->setToolTip(reason);
    field->setProperty(RefusalProperty, reason);
}

} // namespace

bool mark(QWidget *field, const QString &reason)
{
    setMark(field, reason);
    if (!reason.isEmpty())
        showAtField(field, reason);
    return reason.isEmpty();
}

bool markOnChange(QWidget *field, const QString &reason)
{
    // Has to be read before setMark stores the new reason. A field never marked reads as empty, so
    // the same reason pops up once, not at each keystroke.
    const bool changed = field->property(RefusalProperty).toString() != reason;
    setMark(field, reason);
    if (changed && !reason.isEmpty())
        showAtField(field, reason);
    return reason.isEmpty();
}

bool markWithoutTip(QWidget *field, const QString &reason)
{
    setMark(field, reason);
    return reason.isEmpty();
}

void takeReasonDownWhenLeft(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        const QString reason = edit->property(RefusalProperty).toString();
        // Only this field's reason is hidden; a tip showing another text stays up.
        if (!reason.isEmpty() && QToolTip::isVisible() && QToolTip::text() == reason)
            QToolTip::hideText();
    });
}

QString saveOffText(const QStringList &refusals)
{
    if (refusals.isEmpty())
        return QString();
    return QString::fromUtf8("Ni mogoče shraniti:\n") + refusals.join('\n');
}

void explainSaveOff(QWidget *save, const QStringList &refusals)
{
    // Kept on the first call only, before a refusal replaces the tip. isValid tells a kept empty
    // tip from none kept, so a refusal text is not taken for the button's own.
    if (!save->property(OwnTipProperty).isValid())
        save->setProperty(OwnTipProperty, save->toolTip());
    save->setToolTip(refusals.isEmpty() ? save->property(OwnTipProperty).toString()
                                        : saveOffText(refusals));
}

void takeAnyLength(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<short>::max());
}

void refuseLongerThanLimit(QLineEdit *edit)
{
    // The limit is stored before takeAnyLength raises it; a second call would store the raised
    // one.
    edit->setProperty(LengthLimitProperty, edit->maxLength());
    takeAnyLength(edit);
}

QString lengthRefusal(const QLineEdit *edit)
{
    // Without the property the limit reads as 0 and nothing is refused. With 40, a text of 40
    // characters passes and one of 41 does not.
    const int limit = edit->property(LengthLimitProperty).toInt();
    return limit > 0 && edit->text().size() > limit ? tooLongText(limit) : QString();
}

} // namespace FieldCheck
