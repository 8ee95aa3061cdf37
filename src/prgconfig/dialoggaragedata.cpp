/*
 * Shows a station's details and stores the seven fields together as one ini-text record.
 * Construction reads the station code and the stored record first and queries the station list
 * only when both were read; name, town and address then come from the list, the contact details
 * from the record. Typing sets m_edited, which reject() passes on when the dialog is to close. The
 * button and the closing question share save(), which writes through m_garage, the object that
 * also did the reading. After a failed write, the helpers that filled or locked the fields at
 * opening are used again.
 */
#include "dialoggaragedata.h"

#include "db.h"
#include "widgets/fieldcheck.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "ui_dialoggaragedata.h"
#include "widgets/unsavedquestion.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"

namespace {

const char GarageKey[] = "GARAGE";

QString codeUnreadText()
{
    return QString::fromUtf8("Šifra postaje (STATION/CODE) ni prebrana; podatki postaje se ne "
                             "shranijo.");
}

} // namespace

DialogGarageData::DialogGarageData(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogGarageData),
      m_code(readStationCode()),
      m_garage(ConfigSetting::local(QLatin1String(GarageKey)))
{
    Q_INIT_RESOURCE(update);
    ui->setupUi(this);
    if (m_code)
        ui->lineEditCode->setText(QString::number(*m_code));
    // setText() does not emit textEdited, so filling these fields from the record leaves m_edited
    // false; typing sets it.
    for (QLineEdit *edit : { ui->lineEditEmail, ui->lineEditPhone, ui->lineEditContact }) {
        FieldCheck::refuseLongerThanLimit(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    }
    if (!m_code || !m_garage.isRead()) {
        // m_code is tested first, so when both reads failed the message is the one about the
        // station code.
        showUnread(m_code ? readFailedText(tr("podatki postaje niso prebrani in se ne shranijo."))
                          : codeUnreadText());
        return;
    }
    const QAny garage = showStored();
    QAny station = dbAccess()->answeredQuery(
        QStringLiteral("select * from orxG.tslist where code=?"), { *m_code });
    if (station.type() == QAny::List) {
        station = station.value(0);
    } else {
        // Saving must not blank what the list gave before.
        station = QAny(QAny::Hash);
        station[QStringLiteral("NAME")] = garage.value(QStringLiteral("NAME"));
        // The list's column is CITTY, the record's key CITY. The substitute row uses the list's
        // spelling, so the lines below fill the fields from either source.
        station[QStringLiteral("CITTY")] = garage.value(QStringLiteral("CITY"));
        station[QStringLiteral("ADDRESS")] = garage.value(QStringLiteral("ADDRESS"));
        showOnBanner(tr("Seznama postaj ni mogoče prebrati."), LogError);
    }
    ui->lineEditGarage->setText(station.value(QStringLiteral("NAME")).toString());
    ui->lineEditCity->setText(station.value(QStringLiteral("CITTY")).toString());
    ui->lineEditAdr->setText(station.value(QStringLiteral("ADDRESS")).toString());
}

// The typed fields as the record read holds them; returns the record's section.
QAny DialogGarageData::showStored()
{
    QAny stored = iniTextToQAny(m_garage.value());
    QAny garage = stored[QLatin1String(GarageKey)];
    ui->lineEditEmail->setText(garage[QStringLiteral("EMAIL")].toString());
    ui->lineEditPhone->setText(garage[QStringLiteral("TEL")].toString());
    ui->lineEditContact->setText(garage[QStringLiteral("CONTACT")].toString());
    return garage;
}

// The stored record or the station code could not be read: the fields stay empty and take
// nothing, and Save is off.
void DialogGarageData::showUnread(const QString &why)
{
    for (QLineEdit *edit : { ui->lineEditEmail, ui->lineEditPhone, ui->lineEditContact })
        edit->setEnabled(false);
    ui->toolButtonUPD->setEnabled(false);
    showOnBanner(why, LogError);
}

DialogGarageData::~DialogGarageData()
{
    delete ui;
}

void DialogGarageData::on_toolButtonUPD_clicked()
{
    save();
}

void DialogGarageData::reject()
{
    if (mayCloseWithEdits(this, m_edited, [this] { return save(); }))
        QDialog::reject();
}

// The reason the field cannot be stored, or an empty string when it can. Length comes first for
// all three fields; an empty e-mail or telephone passes, and the contact has no check of its form.
QString DialogGarageData::refusal(const QLineEdit *edit) const
{
    const QString text = edit->text();
    if (!FieldCheck::lengthRefusal(edit).isEmpty())
        return FieldCheck::lengthRefusal(edit);
    if (edit == ui->lineEditEmail && !text.isEmpty() && !FieldCheck::isEmailAddress(text))
        return tr("Elektronski naslov v obliki ime@domena.si");
    if (edit == ui->lineEditPhone && !text.isEmpty() && !FieldCheck::isPhoneNumber(text))
        return tr("Telefonska številka: števke, presledki in znaki + - / ( )");
    return QString();
}

bool DialogGarageData::fieldsAccepted()
{
    bool accepted = true;
    // mark() stands left of &&, so it runs for each field even after a refusal: with a bad e-mail
    // and a bad telephone, both get marked in one pass.
    for (QLineEdit *edit : { ui->lineEditEmail, ui->lineEditPhone, ui->lineEditContact })
        accepted = FieldCheck::mark(edit, refusal(edit)) && accepted;
    if (!accepted)
        showOnBanner(tr("Podatki postaje niso shranjeni: popravite označena polja."), LogAppMsg);
    return accepted;
}

bool DialogGarageData::save()
{
    if (!m_code || !m_garage.isRead() || !fieldsAccepted())
        return false;
    // The code shown is stored only while the setting still reads as it.
    if (readStationCode() != m_code) {
        // An unreadable code ends here as well, since an empty optional differs from the number
        // held. Opened with 12 and now reading 13 or nothing, the dialog writes nothing.
        showOnBanner(codeUnreadText(), LogError);
        return false;
    }
    QAny record(QAny::Hash);
    // A reference, so the loop below fills the section inside record; a copy would leave record
    // without the fields.
    QAny &garage = record[QLatin1String(GarageKey)];
    const struct
    {
        const char *key;
        QLineEdit *edit;
    } fields[] = { { "NAME", ui->lineEditGarage },  { "CITY", ui->lineEditCity },
                   { "ADDRESS", ui->lineEditAdr },  { "CODE", ui->lineEditCode },
                   { "EMAIL", ui->lineEditEmail },  { "TEL", ui->lineEditPhone },
                   { "CONTACT", ui->lineEditContact } };
    for (const auto &field : fields)
        garage[QLatin1String(field.key)] = QAny(field.edit->text());
    const QString text = qanyToIniText(record);
    qCDebug(lcDb).noquote() << "GARAGE: " << '"' + text + '"' << "   QANY: " << record.toJson();
    const OverReadResult result = m_garage.write(text);
    if (result.outcome == WriteOutcome::Stored) {
        m_edited = false;
        return true;
    }
    showOnBanner(overReadText(result, tr("Podatki postaje"),
                              tr("Podatkov postaje ni bilo mogoče shraniti!")),
                 LogError);
    // What the database holds now is shown; typed edits stay where the write was refused.
    if (!m_garage.isRead())
        showUnread(readFailedText(tr("podatki postaje niso prebrani in se ne shranijo.")));
    else if (result.changedElsewhere) {
        // The record just read replaces what was typed, so no edits remain to ask about on
        // closing. The result is still false, because the typed values were not stored.
        showStored();
        m_edited = false;
    }
    return false;
}
