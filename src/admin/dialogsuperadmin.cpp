#include "dialogsuperadmin.h"

#include "admin/adminright.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "widgets/prompt.h"
#include "security/sqlguard.h"
#include "ui_dialogsuperadmin.h"
#include "util.h"

#include <QFile>
#include <QFileDialog>

namespace {

const int ConsoleTreeLimit = 20;

} // namespace

DialogSuperAdmin::DialogSuperAdmin(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogSuperAdmin), result(QAny::Null)
{
    Q_INIT_RESOURCE(admin);
    ui->setupUi(this);
    requireRight(this, currentUser().globalAdmin);
}

DialogSuperAdmin::~DialogSuperAdmin()
{
    delete ui;
}

// The statement runs as typed once SQLite's judgement lets it; what it gives is shown with its
// secrets masked, and the table and the tree change only when it gave rows.
void DialogSuperAdmin::on_toolButtonSql_clicked()
{
    const QString sql = ui->lineEditSql->text();
    if (sql.isEmpty() || !currentUser().globalAdmin)
        return;
    const SqlGuard::Judgement judged = SqlGuard::judge(sql, {}, SqlGuard::AdminConsole);
    result = QAny(QAny::Null);
    if (!judged.refusal.isEmpty()) {
        showOnBanner(judged.refusal, LogWarning);
        return;
    }
    // A statement without rows is run as one, so that the server says whether it succeeded.
    QAny rows(QAny::Null);
    const QString failure
        = SqlGuard::run(sql, SqlGuard::AdminConsole, judged.givesRows ? &rows : nullptr);
    result = judged.masked(rows);
    if (!failure.isEmpty()) {
        showOnBanner(failure, LogError);
        return;
    }
    showOnBanner(judged.givesRows ? tr("Ukaz je uspel (vrstic: %1).").arg(result.size())
                                  : tr("Ukaz je uspel."),
                 LogEvent);
    if (result.size() == 0)
        return;
    showResult(QStringLiteral("Sql"));
}

void DialogSuperAdmin::on_toolButtonSave_clicked()
{
    const QString name = Prompt::getSaveFileName(this, tr("Save as..."), QString(),
                                                 tr("PCK files (*.pck)(*.pck)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    const QByteArray bytes = result.toJson().toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush())
        showOnBanner(tr("Datoteke ni bilo mogoče shraniti!"), LogError);
}

// Element 0 is taken with the creating index: an empty or unreadable file shows as one null row.
void DialogSuperAdmin::on_toolButtonOpen_clicked()
{
    QFileDialog dialog(this, QStringLiteral("Open File"), QString(),
                       QStringLiteral("Pck File(*.pck);;"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!Prompt::exec(dialog))
        return;
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcUi) << "could not open file for read";
        return;
    }
    result = QAny::fromJson(QString::fromUtf8(file.readAll()));
    result[0];
    showResult(QStringLiteral("File"));
}

void DialogSuperAdmin::showResult(const QString &title)
{
    const QStringList columns = result.value(0).keys();
    qanyToTable(result, ui->tableWidget, columns);
    // A console answers in the column names the statement used, not in labels.
    ui->tableWidget->setHorizontalHeaderLabels(columns);
    addQAnyToTree(result, ui->treeWidget, title, ConsoleTreeLimit);
}
