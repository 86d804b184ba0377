/*
 * A QtTest program without a GUI; its class declares no tests.
 */
#include <QTest>
class tst_emojiruns : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_emojiruns)
#include "tst_emojiruns.moc"
