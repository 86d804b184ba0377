/*
 * Words a search's result as one line of Chinese text. When nothing was made, factsOf gives the
 * reason alone; otherwise it joins the figures with dots, then adds in brackets what gave way and,
 * for an animation over the target's length, its time before and after. Nothing is kept between
 * calls.
 */
#include "sticker/stickerfacts.h"

#include <QStringList>

namespace sticker {

namespace {

QString seconds(int ms, int decimals = 1)
{
    return QStringLiteral("%1 秒").arg(ms / 1000.0, 0, 'f', decimals);
}

// How long the picture played and how long the sticker plays, told apart: a clip of 3.01 s
// sped up to 2.99 s reads as 3.0 s either way in tenths.
QString secondsApart(int sourceMs, int madeMs, const QString &text)
{
    const int decimals = seconds(sourceMs) == seconds(madeMs) ? 2 : 1;
    return text.arg(seconds(sourceMs, decimals), seconds(madeMs, decimals));
}

} // namespace

QString kilobytes(qint64 bytes)
{
    // Rounded to the nearest: 499,499 bytes read as 499 KB and 499,500 as 500 KB, so a file just
    // under a limit can read as equal to it.
    return QStringLiteral("%1 KB").arg((bytes + 500) / 1000);
}

QString factsOf(const Sticker &made, LongAnimation longAnimation)
{
    // The search sets limit only after it has found frames in the picture, so for an empty picture
    // it is still 0 and the second text is chosen.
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
    // 0 means every frame was kept, so the test also guards the division, which rounds down: 67 ms
    // reads as 14.
    if (made.minFrameMs > 0)
        done << QStringLiteral("帧率降到每秒 %1 帧").arg(1000 / made.minFrameMs);
    if (!done.isEmpty())
        text += QStringLiteral("(%1)").arg(done.join(QStringLiteral(",")));
    if (made.tooLong) {
        text += secondsApart(made.sourceMs, made.durationMs,
                             longAnimation == LongAnimation::SpeedUp
                                 ? QStringLiteral("(原长 %1,已加快到 %2)")
                                 : QStringLiteral("(原长 %1,只取前 %2)"));
    }
    return text;
}

} // namespace sticker
