/*
 * Turns an errno into a Chinese sentence through one switch; codes that come to the same thing for
 * the user share a sentence, as ENOSPC and EDQUOT both read "磁盘已满".
 */
#include "platform/fileerror.h"

#include <cerrno>

namespace platform {

QString fileErrorText(int errnum, const QString &systemText)
{
    switch (errnum) {
    case ENOENT:
        return QStringLiteral("文件或它所在的文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径里有一段不是文件夹");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("这个磁盘只能读,不能写");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ELOOP:
        return QStringLiteral("路径里的符号链接绕成了一个圈");
    case ENAMETOOLONG:
        return QStringLiteral("路径或文件名太长");
    case EIO:
        return QStringLiteral("读写磁盘时出错(磁盘或网络共享可能出了故障)");
    case EINVAL:
        return QStringLiteral("这个文件不能当作普通文件来读");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case EFBIG:
        return QStringLiteral("文件太大");
    // Only this branch uses systemText, so a caller with a code listed above may pass an empty
    // one, as writeFile does with EISDIR.
    default:
        return QStringLiteral("系统报告了错误(%1)").arg(systemText);
    }
}

} // namespace platform
