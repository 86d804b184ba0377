#include "pictures/picturebox.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/pictures.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using pictures::PictureBox;

// The real file dialog, driven from the keyboard as a user drives it.
class tst_FileDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_editor.waitForExposed()); }
    void completionListClosesWithDialog();

private:
    EditorFixture m_editor;
};

void tst_FileDialog::completionListClosesWithDialog()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/表情 图片-XXXXXX"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray png = encoded(image, "PNG");
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("completion.png")), png));

    // Types the path key by key, as a keyboard user does, and presses Return while the
    // completion list is open. The dialog lists the folder on a thread of its own: on a busy
    // machine the list may come after the keys, so the last key is typed again now and then;
    // after 20 s the dialog is cancelled and the test fails.
    enum { Waiting, Typed, Done, GaveUp } step = Waiting;
    QElapsedTimer sinceTyped;
    int retypes = 0;
    QTimer typist;
    typist.setInterval(20);
    connect(&typist, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (step == Waiting) {
            step = Typed;
            dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
            // The folder's name is not typeable key by key; the file's name is.
            edit->setText(dir.path() + QLatin1Char('/'));
            QTest::keyClicks(edit, QStringLiteral("completi"));
            sinceTyped.start();
        } else if (step == Typed) {
            QWidget *list = QApplication::activePopupWidget();
            if (!list && sinceTyped.elapsed() > 20000) {
                step = GaveUp;
                dialog->reject();
                return;
            }
            if (!list && sinceTyped.elapsed() > 1000 * (retypes + 1)) {
                ++retypes;
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClick(edit, Qt::Key_I);
            }
            if (!list)
                return;
            step = Done;
            QTest::keyClicks(list, QStringLiteral("on.png"));
            QTest::keyClick(list, Qt::Key_Return);
        }
    });
    typist.start();
    QTest::mouseClick(m_editor.control<QPushButton>("按钮2"), Qt::LeftButton);
    typist.stop();
    QVERIFY2(step != GaveUp, "the completion list did not show within 20 s");
    QCOMPARE(step, Done);
    QTRY_COMPARE(m_editor.control<PictureBox>("图片框2")->picture(), png);

    // Nothing of the dialog is left on screen to take the next click.
    QApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        QVERIFY2(!window->isVisible() || window == &m_editor.window(),
                 qPrintable(window->metaObject()->className()));
}

QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
