#include "roadscreentest.h"

#include "layoutcheck.h"

#include <QtTest>

// The register page at 1280 x 800 in both editions with the other names the lane column shows
// beside the screens' own inspector: the fresh station's demo inspector and a long name. A
// program of its own beside tst_roadregisterpage, so that each ends well within its limit on a
// busy machine.
class TestRoadRegisterNames : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpLook(); }
    void cleanup() { tearDownStation(); }
    void inspectorNames_data();
    void inspectorNames() { checkRegisterPage(); }
};

void TestRoadRegisterNames::inspectorNames_data()
{
    addRegisterPageColumns();
    for (const EditionRow &edition : StationEditions)
        for (const InspectorName &name : laneColumnNames().mid(1))
            addRegisterPageRows(LayoutCheck::stationWindowSize(), edition, Inspector, name);
}

QTEST_MAIN(TestRoadRegisterNames)
#include "tst_roadregisternames.moc"
