/*
 * Builds inspection records in memory, with lane fields at the top and the findings, groups and
 * inspectors in nested sections, and logs a sample inspector in. Each vehicle starts from
 * laneRecord() and gets its groups and findings from two shared helpers, so a change there reaches
 * all of them. Nothing is written to a database here; the only shared state touched is the login
 * dialog, through logIn().
 */
#include "visfixtures.h"

#include "dialoglogin.h"
#include "globals.h"
#include "record/visrecord.h"

#include <QStringList>

namespace VisFixtures {

namespace {

QAny laneRecord(int id, const QString &regno, const QString &category, int status)
{
    QAny veh(QAny::Hash);
    veh[QStringLiteral("ID")] = QAny(id);
    veh[QStringLiteral("VER")] = QAny(3);
    veh[QStringLiteral("VNUM")] = QAny(id - 1);
    veh[QStringLiteral("LINE")] = QAny(id > 4 ? 1 : 0);
    veh[QStringLiteral("REGNO")] = QAny(regno);
    veh[QStringLiteral("STATUS")] = QAny(status);
    veh[QStringLiteral("CATTEGORY")] = QAny(category);
    veh[QStringLiteral("INSP")] = QAny(QString::fromUtf8(MainInspector));
    veh[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("P_KATEGORIJA")]
        = QAny(category);
    // A reference, so that the assignments below land in veh itself; a copy would lose them.
    QAny &docg = veh[QStringLiteral("DOC")][QLatin1String(DocgRecord::Section)];
    docg[QLatin1String(DocgRecord::MainInspector)] = QAny(QString::fromUtf8(MainInspector));
    docg[QLatin1String(DocgRecord::MainSurname)] = QAny(QStringLiteral("Novak"));
    docg[QLatin1String(DocgRecord::MainFirstName)] = QAny(QStringLiteral("Janez"));
    return veh;
}

void setGroups(QAny &veh, const QStringList &names, const QStringList &inspectors)
{
    // Names and inspectors are paired by position under keys numbered from 1. A shorter inspector
    // list is allowed: value(i) past its end gives an empty text, so that group has a name but no
    // inspector.
    QAny &sled = veh[QStringLiteral("VIS")][QLatin1String(VisRecord::Groups)];
    for (int i = 0; i < names.size(); ++i) {
        sled[visKey(VisRecord::GroupName, i + 1)] = QAny(names.at(i));
        sled[visKey(VisRecord::GroupInspector, i + 1)] = QAny(inspectors.value(i));
    }
}

// NUMERR as the lane reads it back: text.
void setFindings(QAny &veh, const QList<VisFinding> &findings)
{
    QAny &vis = veh[QStringLiteral("VIS")];
    // The count is set after this call, so that the text form is the one that stays: three
    // findings give "3".
    writeVisFindings(vis, findings);
    vis[QLatin1String(VisRecord::Findings)][QLatin1String(VisRecord::FindingCount)]
        = QAny(QString::number(findings.size()));
}

} // namespace

QStringList demoGroups()
{
    return { QStringLiteral("0 Identifikacija vozila"),
             QStringLiteral("1 Zavorni sistem"),
             QStringLiteral("2 Krmiljenje"),
             QStringLiteral("3 Vidljivost"),
             QString::fromUtf8("4 Luči in električna oprema"),
             QStringLiteral("5 Osi, kolesa, pnevmatike, vzmetenje"),
             QStringLiteral("6 Podvozje in nadgradnja"),
             QStringLiteral("7 Druga oprema"),
             QStringLiteral("8 Motnje okolja") };
}

QAny carInInspection()
{
    QAny veh
        = laneRecord(1, QStringLiteral("LJ AB-123"), QStringLiteral("M1 - osebni avtomobil"), 1);
    veh[QStringLiteral("MAKE")] = QAny(QStringLiteral("ŠKODA"));
    veh[QStringLiteral("MODEL")] = QAny(QStringLiteral("OCTAVIA"));
    const QString main = QString::fromUtf8(MainInspector);
    const QStringList groups = demoGroups();
    // The fields are filled by position: two numbers, the text, the place, the grade, the group
    // and the inspector. The group is taken from the same list as the group names, so the two
    // match exactly.
    setFindings(veh,
                { { QStringLiteral("20211"), QStringLiteral("2021"),
                    QString::fromUtf8("1.2 Delovna zavora - 1.2.1 Razlika zavornih sil na isti "
                                      "osi - (a) Razlika zavornih sil presega 30 %"),
                    QStringLiteral("levo spredaj"), QStringLiteral("N"), groups.at(1), main },
                  { QStringLiteral("50111"), QStringLiteral("5011"),
                    QString::fromUtf8("4.1 Žarometi - 4.1.1 Stanje in delovanje - (a) Žaromet "
                                      "ne deluje ali manjka"),
                    QString(), QStringLiteral("P"), groups.at(4), main },
                  { QStringLiteral("20221"), QStringLiteral("2022"),
                    QString::fromUtf8("1.2 Delovna zavora - 1.2.2 Učinkovitost delovne zavore - "
                                      "Ne dosega najmanjše predpisane učinkovitosti"),
                    QString(), QStringLiteral("K"), groups.at(1), main } });
    setGroups(veh, groups, { main, QString::fromUtf8(SecondInspector) });
    return veh;
}

QAny carFinished()
{
    QAny veh = carInInspection();
    veh[QStringLiteral("STATUS")] = QAny(2);
    return veh;
}

QAny truckManyGroups()
{
    QAny veh = laneRecord(6, QStringLiteral("CE TR-456"),
                          QStringLiteral("N3 - tovorno vozilo nad 12 t"), 1);
    veh[QStringLiteral("MAKE")] = QAny(QStringLiteral("MAN"));
    // The second inspector is added to the section that laneRecord() has already filled with the
    // main one.
    QAny &docg = veh[QStringLiteral("DOC")][QLatin1String(DocgRecord::Section)];
    docg[QLatin1String(DocgRecord::SecondInspector)] = QAny(QString::fromUtf8(SecondInspector));
    docg[QLatin1String(DocgRecord::SecondSurname)] = QAny(QStringLiteral("Kranjc"));
    docg[QLatin1String(DocgRecord::SecondFirstName)] = QAny(QStringLiteral("Marija"));
    QStringList groups = demoGroups();
    groups << QStringLiteral("9 Avtobusi") << QStringLiteral("10 Nacionalne postavke");
    QStringList inspectors;
    // The index starts at 0, so groups 1, 3, 5, 7, 9 and 11 get the main inspector and 2, 4, 6, 8
    // and 10 the second.
    for (int i = 0; i < groups.size(); ++i)
        inspectors << QString::fromUtf8(i % 2 ? SecondInspector : MainInspector);
    setGroups(veh, groups, inspectors);
    // An empty list still writes the count, as "0".
    setFindings(veh, {});
    return veh;
}

QAny motorcycleOddGrade()
{
    QAny veh = laneRecord(3, QStringLiteral("KR M1-77"), QStringLiteral("L3e - motorno kolo"), 1);
    setFindings(veh,
                { { QStringLiteral("110712"), QStringLiteral("1107"),
                    QString::fromUtf8("10.7 Največja hitrost - (b) Največja hitrost presega "
                                      "45 km/h"),
                    QString(), QStringLiteral("X"), QStringLiteral("8 Motnje okolja"),
                    QString::fromUtf8(OtherInspector) } });
    // No group has an inspector here, though the finding names one: the finding's inspector can't
    // be derived from the groups.
    setGroups(veh, demoGroups(), {});
    return veh;
}

void logIn(const QString &displayName)
{
    // The administrator is set by a call of its own and gets no inspector record.
    if (displayName == QLatin1String("Administrator")) {
        loginDialog()->setAdministrator();
        return;
    }
    const QStringList parts = displayName.split(QLatin1Char(' '));
    QAny inspector(QAny::Hash);
    // The ID comes from the name, so one name keeps its ID within a run. It lies between 1 and
    // 1000 and is never 0, but two names may share one.
    inspector.insert(QStringLiteral("ID"), QAny(int(qHash(displayName) % 1000) + 1));
    inspector.insert(QStringLiteral("LNAME"), QAny(parts.value(0)));
    // The first word is the surname and all the others the first name: "Novak Janez" gives LNAME
    // "Novak" and FNAME "Janez". A single word leaves FNAME empty.
    inspector.insert(QStringLiteral("FNAME"), QAny(parts.mid(1).join(QLatin1Char(' '))));
    inspector.insert(QStringLiteral("STATUS"), QAny(1));
    loginDialog()->setInspector(inspector);
}

QAny freeSlot(int id)
{
    QAny veh(QAny::Hash);
    veh[QStringLiteral("ID")] = QAny(id);
    veh[QStringLiteral("VER")] = QAny(0);
    veh[QStringLiteral("REGNO")] = QAny(QString());
    veh[QStringLiteral("STATUS")] = QAny(0);
    return veh;
}

} // namespace VisFixtures
