#include <QtTest>

class TestDueDates : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestDueDates)
#include "tst_duedates.moc"
