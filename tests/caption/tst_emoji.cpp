/*
 * Checks that an emoji leaves strongly coloured pixels in two places: the caption box as grabbed
 * from the screen, and the composite picture under the balloon. The test types a caption, then
 * presses on the picture and waits for the composite signal before it reads the JPG. The balloon's
 * place in that picture is worked out from widget positions, scaled to device pixels.
 */
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "support/desktop.h"
#include "support/editorfixture.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using caption::BalloonTip;
using caption::CaptionComposer;

// Emoji come out in colour, as people put them in nearly every sticker.
class tst_Emoji : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row, so a row starts with an editor of its own and no caption left
        // from the row before.
        m_editor = std::make_unique<EditorFixture>();
        QVERIFY(m_editor->waitForExposed());
    }
    void cleanup() { m_editor.reset(); }
    void emojiInColour_data();
    void emojiInColour();

private:
    QPoint device(QPoint at) const
    {
        return (QPointF(at) * m_editor->window().devicePixelRatioF()).toPoint();
    }

    std::unique_ptr<EditorFixture> m_editor;
};

void tst_Emoji::emojiInColour_data()
{
    QTest::addColumn<QString>("emoji");
    QTest::newRow("thumbs up") << QStringLiteral("👍");
    QTest::newRow("tears of joy") << QStringLiteral("😂");
    QTest::newRow("red heart, asked for as emoji") << QStringLiteral("❤️");
    QTest::newRow("waving hand, skin tone") << QStringLiteral("👋🏽");
}

// Emoji show in colour in the caption box, in the balloon and so in the composite.
void tst_Emoji::emojiInColour()
{
    QFETCH(QString, emoji);
    // Pixels of strong colour: none of the balloon's own, of black text or of a grey frame.
    const auto coloured = [](const QImage &image, const QRect &area) {
        int count = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence <=. An empty
        // area gives 0.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y).hsvSaturation() > 80;
        return count;
    };
    auto *edit = m_editor->control<QPlainTextEdit>("编辑框3");
    edit->setPlainText(QStringLiteral("好的"));
    // The same text without the emoji is the baseline: colour that the box shows anyway does not
    // count towards the 20 pixels.
    const QImage plainBox = edit->grab().toImage();
    edit->setPlainText(QStringLiteral("好的") + emoji);
    const QImage emojiBox = edit->grab().toImage();
    QVERIFY2(coloured(emojiBox, emojiBox.rect()) >= coloured(plainBox, plainBox.rect()) + 20,
             "no colour in the caption box");

    // The spy has to listen before the press, or a composite shown at once would be missed.
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    m_editor->pressOnPicture({ 200, 120 });
    QTRY_COMPARE(shown.size(), 1);
    const QImage shot = QImage::fromData(m_editor->document().probe().composite.value(), "JPG");
    auto *balloon = m_editor->control<BalloonTip>("气球提示框1");
    const QRect body = balloon->shape().bodyRect().translated(
        balloon->pos() - Desktop::screenPoint(m_editor->control("图片框1"), QPoint()));
    const QRect inShot(device(body.topLeft()), device(body.bottomRight()));
    // Clipped to the picture, so that pixelColor is not asked for a point outside it.
    QVERIFY2(coloured(shot, inShot & shot.rect()) >= 20, "no colour in the balloon");
}

QTEST_MAIN(tst_Emoji)
#include "tst_emoji.moc"
