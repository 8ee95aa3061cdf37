/*
 * Gathers the warnings about a vehicle record while the dialog is constructed, one coloured label
 * each, and leaves the outcome in the public member warnings. addWarning sets it and the OK slot
 * clears it. Both buttons merely close the window, so the caller must read the member and not the
 * dialog's result code.
 */
#include "dialogtestendwar.h"

#include "eval/evalutil.h"
#include "globals.h"
#include "ui_dialogtestendwar.h"
#include "widgets/buttonkey.h"

#include <QLabel>

namespace {

const char YellowLine[] = "background-color: rgb(255, 255, 0);";
const char RedLine[] = "background-color: rgb(255, 0, 0);";
const char RemarkLine[] = "color: rgb(255, 255, 255);background-color: rgb(0, 0, 255);";
// Remarks REM1 to REM29 are looked at.
const int LastRemarkChecked = 29;

// The value lies two levels down, in the DOC entry inside the DOC column.
QString docText(const QAny &veh, const char *key)
{
    return veh.value(QStringLiteral("DOC"))
        .value(QStringLiteral("DOC"))
        .value(QLatin1String(key))
        .toString();
}

} // namespace

DialogTestEndWar::DialogTestEndWar(QWidget *parent, QAny veh)
    : QDialog(parent), form(new Ui::DialogTestEndWar)
{
    // Must come before the checks: addWarning puts its labels into the form's verticalLayout.
    form->setupUi(this);
    // The keypad's Enter, matched as X11 delivers it to shortcuts: without the keypad modifier.
    ButtonKey::bind(
        { { Qt::Key_Enter, form->toolButtonOK }, { Qt::Key_Escape, form->toolButton_2 } });
    setWindowTitle(QStringLiteral("%1 - %2 %3")
                       .arg(veh.value(QStringLiteral("REGNO")).toString(),
                            veh.value(QStringLiteral("MAKE")).toString(),
                            veh.value(QStringLiteral("MODEL")).toString()));
    if (!IsVehTrailerTractor(veh) && docText(veh, "PNI_PREVKM").isEmpty())
        addWarning(tr("Prevoženi km niso vneseni!"), QLatin1String(YellowLine));
    if (!terenOn() && docText(veh, "VD_PROFIL").isEmpty())
        addWarning(tr("Profil pnevmatik ni vnesen!"), QLatin1String(YellowLine));
    if (!isPressOk(veh))
        addWarning(tr("Dosežen tlak v zavornem sistemu nižji od 30%!"), QLatin1String(RedLine));
    // Comes last, so the remarks stand below the warnings of the fixed checks.
    addRemarkWarnings(veh);
}

DialogTestEndWar::~DialogTestEndWar()
{
    delete form;
}

void DialogTestEndWar::addWarning(const QString &text, const QString &style)
{
    // The dialog is the parent and deletes the label. The spaces widen the coloured bar beyond the
    // text.
    auto *line = new QLabel(QStringLiteral("    %1    ").arg(text), this);
    QFont font = line->font();
    font.setPointSize(18);
    font.setWeight(75);
    line->setFont(font);
    line->setStyleSheet(style);
    line->setMinimumHeight(42);
    form->verticalLayout->addWidget(line);
    warnings = true;
}

void DialogTestEndWar::addRemarkWarnings(QAny veh)
{
    const QAny remarks = veh.value(QStringLiteral("REMARK")).value(QStringLiteral("REMARK"));
    for (int n = 1; n <= LastRemarkChecked; ++n) {
        const QString key = QStringLiteral("REM%1").arg(n);
        // A gap in the numbering does not end the search: with REM1 and REM4 stored, both are
        // looked at.
        if (!remarks.contains(key))
            continue;
        const QString text = remarks.value(key).toString();
        // The phrase counts anywhere in the remark and in any case, so "NI MERITEV zavor" is shown
        // in full; remarks without it add no line.
        if (text.contains(QLatin1String("Ni meritev"), Qt::CaseInsensitive))
            addWarning(text, QLatin1String(RemarkLine));
    }
}

// Leaves warnings as it is, so DialogTestStat::closingConfirmed() returns false and the inspection
// stays open. Escape lands here too.
void DialogTestEndWar::on_toolButton_2_clicked()
{
    close();
}

// Clears the flag though the labels remain: from here on it means that the user accepts what they
// say.
void DialogTestEndWar::on_toolButtonOK_clicked()
{
    warnings = false;
    close();
}
