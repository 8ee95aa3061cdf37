#include "formadmin.h"

#include "admin/adminright.h"
#include "admin/dialogenote.h"
#include "admin/dialogsuperadmin.h"
#include "admin/formdbmerge.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "ui_formadmin.h"
#include "widgets/answerline.h"
#include "widgets/prompt.h"

#include <QVBoxLayout>
#include <QScopedValueRollback>

#include <memory>

FormAdmin::FormAdmin(QWidget *parent) : QWidget(parent), ui(new Ui::FormAdmin)
{
    Q_INIT_RESOURCE(admin);
    ui->setupUi(this);
    requireRight(this, currentUser().globalAdmin);
}

FormAdmin::~FormAdmin()
{
    delete ui;
}

// The utility saves its host dialog's geometry when it is deleted, so it goes first.
void FormAdmin::on_pushButtonDBUtil_clicked()
{
    // One utility at a time: a second would run inside the first one's wait.
    if (m_utilityOpen)
        return;
    const QScopedValueRollback<bool> open(m_utilityOpen, true);
    emit pActBlock(true);
    auto *host = new QDialog(this);
    host->setWindowTitle(tr("DB util"));
    auto *layout = new QVBoxLayout(host);
    auto *utility = new FormDbMerge(host);
    layout->addWidget(utility);
    // The utility covers the banner: its answers stand under it.
    layout->addWidget(new AnswerLine(host));
    host->setModal(true);
    Prompt::run(*host);
    delete utility;
    delete host;
    emit pActBlock(false);
}

void FormAdmin::on_pushButtonEnote_clicked()
{
    runModal(new DialogEnote(nullptr));
}

void FormAdmin::on_pushButtonSql_clicked()
{
    runModal(new DialogSuperAdmin(this));
}

void FormAdmin::runModal(QDialog *dialog)
{
    std::unique_ptr<QDialog> owned(dialog);
    owned->setModal(true);
    emit pActBlock(true);
    Prompt::run(*owned);
    emit pActBlock(false);
}
