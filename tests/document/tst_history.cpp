#include <QTest>
class tst_history : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_history)
#include "tst_history.moc"
