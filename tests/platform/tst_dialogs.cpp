#include "support/desktop.h"
#include "support/editorfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Chinese and nothing else: no Latin word, apart from a keyboard accelerator such as "(&O)".
bool isChinese(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&\\w\\)|&")));
    return text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")))
        && !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

} // namespace

// Qt's own dialogs as a Chinese user sees them: in Chinese, and centred over the window.
class tst_Dialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogsOverWindow_data();
    void dialogsOverWindow();

private:
    EditorFixture m_editor;
    QTemporaryDir m_dir;
};

void tst_Dialogs::initTestCase()
{
    QVERIFY(m_editor.waitForExposed());
    QFile existing(m_dir.filePath(QStringLiteral("photo.png")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("earlier");
}

void tst_Dialogs::dialogsOverWindow_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("boxes"); // how many dialogs open, one over the other
    QTest::newRow("open dialog") << QByteArray("按钮2") << 1;
    QTest::newRow("save dialog and overwrite question") << QByteArray("按钮3") << 2;
    QTest::newRow("usage help") << QByteArray("按钮4") << 1;
}

void tst_Dialogs::dialogsOverWindow()
{
    QFETCH(QByteArray, button);
    QFETCH(int, boxes);
    const bool placedByCompositor = Desktop::isRootlessXwayland();
    QWidget &window = m_editor.window();
    const QRect onScreen(Desktop::screenPoint(&window, {}), window.size());

    struct Seen
    {
        QString kind;
        QRect rect; // on the screen
        QStringList texts; // Qt's own: labels, buttons, questions
    };
    QList<Seen> seen;
    QList<QWidget *> handled;
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto *files = qobject_cast<QFileDialog *>(modal);
        if (handled.contains(modal)) {
            // Back from the overwrite question, which was answered No.
            if (files)
                files->reject();
            return;
        }
        handled << modal;
        // Wherever the window manager puts it once it has kept its place.
        QVERIFY(QTest::qWaitForWindowExposed(modal) && Desktop::waitUntilPlaced(modal));
        Seen dialog { QString::fromLatin1(modal->metaObject()->className()),
                      QRect(Desktop::screenPoint(modal, {}), modal->size()),
                      {} };
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            for (QAbstractButton *b : box->buttons())
                dialog.texts << b->text();
            QAbstractButton *no = box->button(QMessageBox::No);
            if (no)
                dialog.texts << box->text().remove(QStringLiteral("photo.png"));
            seen << dialog;
            (no ? no : box->button(QMessageBox::Ok))->click();
            return;
        }
        for (const char *name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" })
            dialog.texts << files->findChild<QLabel *>(QString::fromLatin1(name))->text();
        for (QAbstractButton *b : files->findChild<QDialogButtonBox *>()->buttons())
            dialog.texts << b->text();
        seen << dialog;
        if (files->acceptMode() == QFileDialog::AcceptOpen) {
            files->reject();
            return;
        }
        // Saving over an existing file asks first.
        files->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(m_dir.filePath(QStringLiteral("photo.png")));
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
    });
    watcher.start();
    QTest::mouseClick(m_editor.control<QPushButton>(button.constData()), Qt::LeftButton);
    watcher.stop();

    QCOMPARE(seen.size(), boxes);
    const QRect screen = window.screen()->geometry();
    for (const Seen &dialog : std::as_const(seen)) {
        // Centred over the window along each side, as far as the screen lets it.
        const QPoint off = dialog.rect.center() - onScreen.center();
        const QRect room = screen.adjusted(40, 40, -40, -40); // window frames and title bars
        const bool centredAcross = qAbs(off.x()) <= 4 || dialog.rect.left() <= room.left()
            || dialog.rect.right() >= room.right();
        const bool centredDown = qAbs(off.y()) <= 4 || dialog.rect.top() <= room.top()
            || dialog.rect.bottom() >= room.bottom();
        // A Wayland compositor places the windows of its X clients itself.
        QVERIFY2((onScreen.contains(dialog.rect.center()) && centredAcross && centredDown)
                     || placedByCompositor,
                 qPrintable(QStringLiteral("%1 centred at %2,%3; window at %4,%5")
                                .arg(dialog.kind)
                                .arg(dialog.rect.center().x())
                                .arg(dialog.rect.center().y())
                                .arg(onScreen.center().x())
                                .arg(onScreen.center().y())));
        for (const QString &text : dialog.texts)
            QVERIFY2(isChinese(text), qPrintable(dialog.kind + QStringLiteral(": ") + text));
    }
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
