/*
 * Shows parts of a vehicle's register data as plain text, one at a time. The constructor copies
 * the register section and makes a radio button for each part found there; a button left null
 * stands for a part the vehicle lacks. Toggling a button runs onPredelava(), which looks up the
 * checked one and writes its part into the text box.
 */
#include "dialogpredelava.h"

#include "record/docrecord.h"
#include "ui_dialogpredelava.h"

#include <QRadioButton>

using namespace DocRecord;

namespace {

// The remark and the tyre list share the row below the conversions.
const int OtherRow = 2;

} // namespace

DialogPredelava::DialogPredelava(QWidget *parent, QAny veh)
    : QDialog(parent), ui(new Ui::DialogPredelava), pod(section(veh, SectionRegister).clone())
{
    ui->setupUi(this);
    for (int n = 1; n <= RegConversions; ++n) {
        if (!pod.contains(regConversion(n)))
            continue;
        // The first two conversions stand in row 0, the rest in row 1 from column 0: number 4 goes
        // to row 1, column 1, and is kept at index 3.
        radioButtonPredelava[n - 1] = n <= 2 ? addButton(regConversion(n), 0, n - 1)
                                             : addButton(regConversion(n), 1, n - 3);
    }
    int otherColumn = 0;
    if (!pod.value(RegRemark).toString().isEmpty())
        radioButtonOpomba = addButton(QStringLiteral("Opomba"), OtherRow, otherColumn++);
    if (!pod.value(RegTyres).toString().isEmpty())
        radioButtonPnevm = addButton(QStringLiteral("Pnevm./Plat."), OtherRow, otherColumn);

    for (QRadioButton *first : { radioButtonPredelava[0], radioButtonOpomba, radioButtonPnevm }) {
        if (first) {
            first->setChecked(true);
            onPredelava();
            break;
        }
    }
}

DialogPredelava::~DialogPredelava()
{
    delete ui;
}

QRadioButton *DialogPredelava::addButton(const QString &text, int row, int column)
{
    auto *button = new QRadioButton(text, this);
    ui->gridLayout->addWidget(button, row, column);
    connect(button, &QRadioButton::toggled, this, &DialogPredelava::onPredelava);
    return button;
}

// Both the button turned off and the one turned on call this, so it reads the buttons' states and
// takes no argument.
void DialogPredelava::onPredelava()
{
    for (int n = 1; n <= RegConversions; ++n) {
        if (radioButtonPredelava[n - 1] && radioButtonPredelava[n - 1]->isChecked()) {
            ui->textEdit->setPlainText(pod.value(regConversion(n)).toString());
            return;
        }
    }
    if (radioButtonOpomba && radioButtonOpomba->isChecked())
        ui->textEdit->setPlainText(pod.value(RegRemark).toString());
    if (radioButtonPnevm && radioButtonPnevm->isChecked()) {
        ui->textEdit->clear();
        // The tyres are one text parted by semicolons: "A; B" is shown as two lines.
        const QStringList pieces = pod.value(RegTyres).toString().split(QLatin1Char(';'));
        for (const QString &piece : pieces)
            ui->textEdit->append(piece.trimmed());
    }
}
