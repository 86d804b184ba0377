#include "pictures/picturedrop.h"

#include "pictures/picturefiles.h"
#include "pictures/picturesource.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

namespace pictures {

namespace {

bool offersPicture(const QMimeData *data)
{
    return data->hasUrls() || data->hasImage()
        || std::any_of(PictureSource::mimeTypes().begin(), PictureSource::mimeTypes().end(),
                       [data](const QString &type) { return data->hasFormat(type); });
}

// Takes drops on the window and on its children that would otherwise take them as text.
class DropFilter : public QObject
{
public:
    DropFilter(PictureFiles *files, QObject *parent)
        : QObject(parent)
        , m_files(files)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (!offersPicture(drag->mimeData()))
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!offersPicture(drop->mimeData()))
                return false;
            drop->acceptProposedAction();
            // After the drop has ended: the import may open a message box.
            QMimeData *copy = new QMimeData;
            for (const QString &format : drop->mimeData()->formats())
                copy->setData(format, drop->mimeData()->data(format));
            if (drop->mimeData()->hasImage())
                copy->setImageData(drop->mimeData()->imageData());
            QMetaObject::invokeMethod(
                m_files,
                [files = m_files, copy] {
                    files->importDropped(copy);
                    delete copy;
                },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    PictureFiles *m_files;
};

} // namespace

void acceptPictureDrops(QWidget *window, PictureFiles *files)
{
    auto *filter = new DropFilter(files, window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(filter);
}

} // namespace pictures
