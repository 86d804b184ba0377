#include <QTest>
class tst_picturedocument : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_picturedocument)
#include "tst_picturedocument.moc"
