/*
 * Switches the program between the network and the field edition through one key of the settings
 * file, and opens the two transfers between them. The edition read by the constructor stays as the
 * reference; each switch writes the key and reads it back, so that the header and the buttons
 * follow what is stored, not what was asked for. The destructor decides on the restart from these
 * two values.
 */
#include "dialogteren.h"

#include "prgconfig/dialogbackup.h"
#include "prgconfig/dialogterenuvoz.h"
#include "settingsfile.h"
#include "ui_dialogteren.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QPushButton>

namespace {

const char EditionKey[] = "ON";

} // namespace

DialogTeren::DialogTeren(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogTeren),
      m_edition(settingsFileName(), QStringLiteral("TEREN"))
{
    Q_INIT_RESOURCE(config);
    ui->setupUi(this);
    m_fieldAtOpening = readEdition();
    updateButtons();
}

DialogTeren::~DialogTeren()
{
    restartIfChanged();
    delete ui;
}

bool DialogTeren::readEdition()
{
    m_edition.read({ QLatin1String(EditionKey) });
    // Without the key the value falls back to false, the network edition.
    m_fieldNow = m_edition.value(QLatin1String(EditionKey), false).toBool();
    m_edition.setShown({ { QLatin1String(EditionKey), m_fieldNow } });
    ui->labelHeader->setText(m_fieldNow ? tr("Terenska verzija") : tr("Mrežna verzija"));
    return m_fieldNow;
}

// The transfers run only while the program works on the server and no switch is pending.
void DialogTeren::updateButtons()
{
    // Both values must be false: after opening in the field edition and switching to the network
    // one, m_fieldNow is false, yet the transfers stay off until the restart.
    const bool transfers = !m_fieldAtOpening && !m_fieldNow;
    ui->pushButtonTerenOn->setEnabled(!m_fieldNow);
    ui->pushButtonTerenOff->setEnabled(m_fieldNow);
    const QString why = transfers ? QString()
                                  : tr("Priprava tabel in uvoz rezultatov delujeta le, ko program "
                                       "dela v mrežni verziji s strežnikom; po preklopu verzije "
                                       "šele po ponovnem zagonu.");
    for (QPushButton *transfer : { ui->pushButtonTbl, ui->pushButtonImport }) {
        transfer->setEnabled(transfers);
        transfer->setToolTip(why);
    }
}

// A switch the settings file did not take is said and asks for no restart; one another copy of
// the program made meanwhile is shown.
void DialogTeren::switchEdition(bool field)
{
    if (m_edition.write({ { QLatin1String(EditionKey), field } }).outcome == WriteOutcome::Stored)
        m_switched = true;
    readEdition();
    updateButtons();
}

void DialogTeren::on_pushButtonTerenOn_clicked()
{
    switchEdition(true);
}

void DialogTeren::on_pushButtonTerenOff_clicked()
{
    switchEdition(false);
}

void DialogTeren::on_pushButtonTbl_clicked()
{
    DialogBackup dialog(this, true);
    dialog.setModal(true);
    Prompt::run(dialog);
}

void DialogTeren::on_pushButtonImport_clicked()
{
    DialogTerenUvoz dialog(nullptr);
    Prompt::run(dialog);
}

void DialogTeren::restartIfChanged()
{
    // On followed by off leaves m_switched set but the two editions equal, so nothing restarts; a
    // change stored only by another copy leaves m_switched false.
    if (m_switched && m_fieldNow != m_fieldAtOpening)
        restartApplication();
}
