#include "platform/groupboxstyle.h"

#include <QGroupBox>
#include <QImageReader>
#include <QStyleOption>
#include <qdrawutil.h>

namespace platform {

namespace {

// Where Fusion keeps the picture it draws a group box's frame with, and the part of its height
// above the frame that it leaves to a title.
const char *const FusionFrame = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int FusionTopMargin = 3;

} // namespace

GroupBoxStyle::GroupBoxStyle()
{
    if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    QImageReader reader(QString::fromLatin1(FusionFrame), "png");
    reader.setAutoDetectImageFormat(false);
    m_frame = QPixmap::fromImage(reader.read());
}

void GroupBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (element != PE_FrameGroupBox || m_frame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    const int top = box && !box->isCheckable() && box->title().isEmpty()
        ? FusionTopMargin
        : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height())
            + FusionTopMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), m_frame);
}

} // namespace platform
