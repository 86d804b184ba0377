#include "pictures/picturebox.h"
#include "support/editorfixture.h"

#include <QSignalSpy>
#include <QTest>

// A thousand captions in a row (MOCHAN_DRILL_CAPTIONS sets another number, for slower runs
// such as under valgrind): every one is shown, each earlier composite is released once, and
// (under AddressSanitizer) nothing leaks or is touched after its release.
class tst_CaptionDrill : public QObject
{
    Q_OBJECT
private slots:
    void thousandCaptions();
};

void tst_CaptionDrill::thousandCaptions()
{
    const int captions = qEnvironmentVariableIntValue("MOCHAN_DRILL_CAPTIONS") > 0
        ? qEnvironmentVariableIntValue("MOCHAN_DRILL_CAPTIONS")
        : 1000;
    EditorFixture editor;
    QVERIFY(editor.waitForExposed());
    document::PictureDocument &document = editor.document();
    auto *cover = editor.control<pictures::PictureBox>("图片框2");
    auto *composer = editor.composer();
    QSignalSpy shown(&document, &document::PictureDocument::compositeShown);

    for (int i = 0; i < captions; ++i) {
        const QPoint at(40 + (i * 37) % 260, 30 + (i * 53) % 140);
        QCursor::setPos(cover->mapToGlobal(at));
        QTest::mousePress(cover, Qt::LeftButton, {}, at);
        QVERIFY(shown.size() > i || shown.wait(10000));
    }
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->picture(), document.probe().composite.value());
    QCOMPARE(document.probe().releases, captions - 1);
    QTRY_COMPARE(composer->capturesRunning(), 0);
    editor.exit();
    QCOMPARE(document.probe().releases, captions);
}

QTEST_MAIN(tst_CaptionDrill)
#include "tst_captiondrill.moc"
