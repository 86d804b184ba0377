#include <QTest>
class tst_compositejob : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_compositejob)
#include "tst_compositejob.moc"
