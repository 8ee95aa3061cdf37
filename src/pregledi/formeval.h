#pragma once

#include "eval/evalutil.h"
#include "qany.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class FormEvalReport;
class QTreeWidget;

namespace Ui {
class FormEval;
}

// The text of a float: three decimals ("%.3f") or none ("%.0f").
QString floatToStr(float value, bool threeDecimals);
// A headlamp aim code that is no pass ("D", "P", "----", "", "/" or a leading blank pass).
bool isLigFault(const QString &code);
// The register's own exhaust limits are to be used (DOC/DOC/BP_CBPLINIMRVL).
bool hasMrvlLimits(QAny veh);
// Every inspector of the nine item groups is named and not all of them are the same.
bool isSledMixed(QAny veh);

// The evaluation of one inspection record: constructing the form judges the record handed to it
// (a shared handle, so the stage statuses, STATUS, remarks and findings land in the caller's
// record) and shows the stage indicators and the report pane.
class FormEval : public QWidget
{
    Q_OBJECT

public:
    // Quiet: the evaluation of a view that shows no remarks, neither on the banner nor in the
    // settings (its pane layout).
    enum class Mode { Shown, Quiet };

    FormEval(QWidget *parent, QAny veh, Mode mode = Mode::Shown);
    ~FormEval() override;

    int getStatus() const;
    // A stage measured but not judged (no limit, a limit or figure that did not read), so that
    // the inspection cannot pass or close: the remark that says why; empty when all were judged.
    QString unjudgedStage() const { return verdictMissing; }
    // The form's own deep copy of the evaluated record.
    QAny getVeh() const;

    // Styles an indicator by StageStatus.
    static void setStageIndicator(QWidget *w, int stage);

    int evaluate(QAny veh);

    int evalVis(QAny veh);
    bool isBrkWanted(QAny veh);
    bool isExhWanted(QAny veh);
    bool isLigWanted(QAny veh);

    int evalBrkEff(QAny veh);
    int evalBrkDiff(QAny veh);
    int evalLig(QAny veh);
    int EvalLigTec22(QAny veh);
    int evalExh(QAny veh);
    int evalSpeed(QAny veh);
    // The smoke limit by first registration and vehicle class; none when the class's Euro 6
    // rule is missing or could not be read, and the smoke is then not judged.
    std::optional<double> smokeLimit(QAny veh);
    QAny getEvalExh();

    // Appends a remark line REMARK/REMARK/REM<n> and shows it on the banner; an evaluation
    // remark already present is not added again.
    void addRemark(QAny veh, QString text);
    // Looks up the catalogue reasons of an item whose text contains the filter; true on a row.
    bool addFinding(QString itemCode, QString reasonFilter);
    // Appends the first row of the last lookup as a visual finding with the grade, unless the
    // same item, reason and grade is already there.
    void addVisItem(QAny veh, QString grade);

private slots:
    void on_pushButtonVis_clicked();
    void on_pushButtonLig_clicked();
    void on_toolButtonRep_clicked();

private:
    struct Finding
    {
        const char *itemCode;
        const char *reasonFilter;
        const char *grade;
    };
    static const Finding diffDza, diffDzaCrit, effDza, effDzaCrit;
    static const Finding diffPza, diffPzaCrit, effPza, effPzaCrit;
    static const Finding ligFinding, exhCo, exhLambda, exhSmoke, speedFinding;

    void addFindingItem(QAny veh, const Finding &finding);
    static std::optional<double> efficiency(const QAny &values, const char *key);
    // Brakes measured but not judged (no limit, or a figure that does not read): BRKSTAT 0.
    int brakesNotJudged(QAny veh, const QString &text);
    int evalLamps(QAny veh, bool (*isFault)(const QString &), bool translated);
    int evalSmoke(QAny veh, const QDate &reg, QString *text, int *status);
    int evalCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text, int *status);
    int evalNoCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text, int *status);
    struct LimitColumn
    {
        const char *name;
        Quantity quantity;
    };
    bool registerCatalystLimits(QAny veh, double limits[4]);
    static bool tableLimits(const QAny &rows, int row,
                            const std::initializer_list<LimitColumn> &columns, double *limits);
    std::optional<double> registerValue(QAny veh, const QString &key, Quantity quantity);
    void exhaustNotJudged(QAny veh, const QString &text);
    // Not judged, and the inspection neither passes nor closes on it.
    int exhaustUnjudged(QAny veh, const QString &text);
    // A reading that is there but does not read ("-", "nan"): a missing measurement, never a
    // pass. A stage without any reading is caught before and only warned of at closing.
    int exhaustReadingUnread(QAny veh);
    // No limits for the exhaust: not judged, and no pass.
    int exhaustLimitsMissing(QAny veh, const QAny &rows);
    bool isStageWanted(QAny veh, const QString &flag, const char *statusColumn,
                       const QString &text);
    void treeEntry(const QString &title, int maxItems = 100, QAny value = QAny());
    void statusEntry(const char *title, int status);
    void reportLine(const QString &line, Qt::GlobalColor color);
    void remarkLine(QAny veh, const QString &text, Qt::GlobalColor color);
    void showResult(int result);
    void keepEventTreeInSight();

    Ui::FormEval *ui;
    bool diagMode = false;
    Mode mode = Mode::Shown;
    int evalStatus = 0;
    QAny lastLookup;
    QAny evaluatedVeh;
    bool hbrCritical = false;
    QString verdictMissing;
    FormEvalReport *report = nullptr;
};
