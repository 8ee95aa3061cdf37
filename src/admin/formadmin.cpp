/*
 * Opens each tool from its button and brackets the run with pActBlock(true) and pActBlock(false),
 * the second sent once the call that runs the tool has returned.
 */
#include "formadmin.h"

#include "admin/adminright.h"
#include "admin/dialogenote.h"
#include "admin/dialogsuperadmin.h"
#include "admin/formdbmerge.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "ui_formadmin.h"
#include "widgets/prompt.h"

#include <QDialog>
#include <QHBoxLayout>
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

void FormAdmin::on_pushButtonDBUtil_clicked()
{
    // One utility at a time: a second would run inside the first one's wait.
    if (m_utilityOpen)
        return;
    // Goes back to false when the slot ends, so that a later click can open the utility again.
    const QScopedValueRollback<bool> open(m_utilityOpen, true);
    emit pActBlock(true);
    FormDbMerge::runInWindow(this);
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

// The window has no parent to delete it; deleting it deletes the FormAdmin inside as its child.
QDialog *FormAdmin::newWindow()
{
    auto *window = new QDialog(nullptr);
    window->setWindowTitle(tr("Administracija"));
    auto *layout = new QHBoxLayout(window);
    layout->addWidget(new FormAdmin(window));
    return window;
}

void FormAdmin::runModal(QDialog *dialog)
{
    // Takes ownership: the dialog is deleted on return, whether it was given a parent or not.
    std::unique_ptr<QDialog> owned(dialog);
    owned->setModal(true);
    emit pActBlock(true);
    Prompt::run(*owned);
    emit pActBlock(false);
}
