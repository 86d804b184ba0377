/*
 * Copies the document's state into two picture boxes, once at construction and then on its change
 * signals. Before loading, it checks whether a box already holds the same bytes at the same ratio,
 * which saves decoding them again.
 */
#include "pictures/documentview.h"

#include "document/picturedocument.h"
#include "pictures/picturebox.h"

namespace pictures {

namespace {

bool isShowing(const PictureBox *box, const QByteArray &bytes, qreal ratio)
{
    // Compares addresses, not contents: copies of a QByteArray share their data, so unchanged
    // bytes match at no cost.
    return box->picture().constData() == bytes.constData() && box->pictureRatio() == ratio;
}

} // namespace

DocumentView::DocumentView(const document::PictureDocument *document, PictureBox *picture,
                           PictureBox *cover)
    : QObject(cover)
    , m_document(document)
    , m_picture(picture)
    , m_cover(cover)
{
    // The picture goes first, so that showShown() can find its frames ready to share.
    showPicture();
    showShown();
    m_cover->setVisible(!document->isCaptionPending());
    connect(document, &document::PictureDocument::pictureChanged, this, &DocumentView::showPicture);
    connect(document, &document::PictureDocument::shownChanged, this, &DocumentView::showShown);
    connect(document, &document::PictureDocument::captionPendingChanged, cover,
            [cover](bool pending) { cover->setVisible(!pending); });
}

// The same bytes are not decoded again, and the cover takes the picture's frames when it shows
// the picture.
void DocumentView::showPicture()
{
    if (!isShowing(m_picture, m_document->picture(), 1.0))
        m_picture->setPicture(m_document->picture());
}

void DocumentView::showShown()
{
    const QByteArray shown = m_document->shown();
    const qreal ratio = m_document->shownRatio();
    if (isShowing(m_cover, shown, ratio))
        return;
    // The ratio must match too: the same bytes at 2.0 are loaded separately when the picture box
    // has them at 1.0.
    if (isShowing(m_picture, shown, ratio))
        m_cover->showPictureOf(*m_picture);
    else
        m_cover->setPicture(shown, ratio, m_document->shownStill());
}

} // namespace pictures
