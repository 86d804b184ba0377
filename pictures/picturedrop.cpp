#include "pictures/picturedrop.h"

#include "codec/pictureformat.h"
#include "pictures/picturesource.h"
#include "pictures/picturetransfer.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace pictures {

namespace {

// On a text box, a web link is the text box's to insert; anywhere else the import says it holds
// no picture (nothing is downloaded).
bool offersPicture(const QMimeData *data, bool ontoText)
{
    const QList<QUrl> urls = data->urls();
    const QStringList types = codec::PictureFormat::mimeTypesOf(codec::PictureFormat::opened());
    const bool files
        = std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
    return (ontoText ? files : !urls.isEmpty()) || data->hasImage()
        || std::any_of(types.begin(), types.end(),
                       [data](const QString &type) { return data->hasFormat(type); });
}

// Takes drops on the window and on its children that would otherwise take them as text.
class DropFilter : public QObject
{
public:
    DropFilter(PictureTransfer *transfer, QWidget *window)
        : QObject(window)
        , m_transfer(transfer)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool ontoText = watched != m_window;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (!offersPicture(drag->mimeData(), ontoText))
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!offersPicture(drop->mimeData(), ontoText))
                return false;
            drop->acceptProposedAction();
            // Only what the import uses is fetched from the dragging program, while the drop
            // lasts; the import itself comes after, since it may open a message box.
            const PictureSource source = PictureSource::from(drop->mimeData());
            QMetaObject::invokeMethod(
                m_transfer, [transfer = m_transfer, source] { transfer->importDropped(source); },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    PictureTransfer *m_transfer;
    QWidget *m_window;
};

} // namespace

void acceptPictureDrops(QWidget *window, PictureTransfer *transfer)
{
    auto *filter = new DropFilter(transfer, window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(filter);
}

} // namespace pictures
