#include "sticker/stickerfacts.h"

#include <QStringList>

namespace sticker {

namespace {

QString seconds(int ms)
{
    return QStringLiteral("%1 秒").arg(ms / 1000.0, 0, 'f', 1);
}

} // namespace

QString kilobytes(qint64 bytes)
{
    return QStringLiteral("%1 KB").arg((bytes + 500) / 1000);
}

QString factsOf(const Sticker &made, LongAnimation longAnimation)
{
    if (!made.ok) {
        return made.limit > 0
            ? QStringLiteral("画质、尺寸和帧率降到最低也超过上限 %1,没有生成文件。")
                  .arg(kilobytes(made.limit))
            : QStringLiteral("无法读取这张图片,没有生成文件。");
    }
    QStringList parts { QStringLiteral("%1 × %2").arg(made.size.width()).arg(made.size.height()),
                        QStringLiteral("%1 帧").arg(made.frameCount) };
    if (made.durationMs > 0)
        parts << seconds(made.durationMs);
    if (made.plays > 0)
        parts << QStringLiteral("播放 %1 次").arg(made.plays);
    parts << kilobytes(made.bytes.size())
            + (made.limit > 0 ? QStringLiteral(",上限 %1").arg(kilobytes(made.limit))
                              : QStringLiteral(",不限大小"));
    QString text = parts.join(QStringLiteral(" · "));
    QStringList done;
    if (made.firstFrameOnly)
        done << QStringLiteral("动画只取第一帧");
    if (made.scale < 1.0)
        done << QStringLiteral("缩小到 %1%").arg(qRound(made.scale * 100));
    if (made.minFrameMs > 0)
        done << QStringLiteral("帧率降到每秒 %1 帧").arg(1000 / made.minFrameMs);
    if (!done.isEmpty())
        text += QStringLiteral("(%1)").arg(done.join(QStringLiteral(",")));
    if (made.tooLong) {
        text += longAnimation == LongAnimation::SpeedUp
            ? QStringLiteral("(原长 %1,已加快到 %2)")
                  .arg(seconds(made.sourceMs), seconds(made.durationMs))
            : QStringLiteral("(原长 %1,只取前 %2)")
                  .arg(seconds(made.sourceMs), seconds(made.durationMs));
    }
    return text;
}

} // namespace sticker
