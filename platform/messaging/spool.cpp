/*
 * Keeps one private folder per AttachmentSpool and writes attachment bytes into it under unique
 * names, remembering each key's path so a repeat write returns the file already there.
 * ensureFolder makes the folder on the first write and adds it to a process-wide, mutex-guarded
 * set. Anything left in that set is removed by a post routine at application shutdown, or by the
 * set's own destructor. remove(), which the destructor calls, deletes the folder and takes it back
 * out of the set.
 */
#include "platform/messaging/spool.h"

#include "platform/messaging/mime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

namespace messaging {

namespace {

// Folders still present when the program ends go with it.
struct LeftoverFolders
{
    // Guards folders, because every spool adds and removes its entry here while the exit routines
    // empty it.
    QMutex mutex;
    QSet<QString> folders;
    void removeAll()
    {
        QMutexLocker lock(&mutex);
        for (const QString &f : std::as_const(folders))
            QDir(f).removeRecursively();
        folders.clear();
    }
    // Runs when the static object is destroyed, so folders also go when no post routine ran; after
    // removeAll the set is empty, so a second call does nothing.
    ~LeftoverFolders() { removeAll(); }
};

LeftoverFolders &leftovers()
{
    static LeftoverFolders l;
    return l;
}

void removeAtExit() { leftovers().removeAll(); }

// The attachment's program finds its extension after the first dot of the whole path,
// so the folder path must hold none.
QString spoolBase()
{
    const QString temp = QDir::tempPath();
    // A temp path such as "/home/a.b/tmp" holds a dot, so the fixed "/tmp" is used in its place.
    if (!temp.contains(u'.'))
        return temp;
    return QStringLiteral("/tmp");
}

} // namespace

AttachmentSpool::~AttachmentSpool() { remove(); }

Status AttachmentSpool::ensureFolder()
{
    // A remembered folder is reused only while it still exists; if it has gone, a fresh one is
    // made.
    if (!m_folder.isEmpty() && QDir(m_folder).exists())
        return Done{};
    QTemporaryDir dir(spoolBase() + QStringLiteral("/cindervale-attachments-XXXXXX"));
    if (!dir.isValid())
        return fail(errc::StoreFailure, QStringLiteral("The attachment folder could not be made: %1").arg(dir.errorString()));
    // Keeps the folder after the local QTemporaryDir is destroyed; cleanup is left to remove() and
    // the exit routines.
    dir.setAutoRemove(false);
    m_folder = dir.path();
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QMutexLocker lock(&leftovers().mutex);
        leftovers().folders.insert(m_folder);
    }
    // The routine is registered once per process, and only once an application object exists;
    // until then each later call tries again.
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        qAddPostRoutine(removeAtExit);
        hooked = true;
    }
    return Done{};
}

Result<QString> AttachmentSpool::write(const QString &key, const QString &name, const QByteArray &content)
{
    // A cached path counts only while its file exists; otherwise the attachment is written again
    // under a free name.
    if (const QString known = m_written.value(key); !known.isEmpty() && QFileInfo::exists(known))
        return known;
    if (auto st = ensureFolder(); !st)
        return st.error();
    const QString safe = mime::sanitiseFileName(name);
    const QFileInfo info(safe);
    // "report.tar.gz" gives stem "report.tar" and suffix ".gz", so retries are "report.tar
    // (2).gz"; ".profile" has an empty base, so it becomes ".profile (2)".
    const QString stem = info.completeBaseName().isEmpty() ? safe : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() || info.completeBaseName().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString file = n == 1 ? safe : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        const QString path = m_folder + u'/' + file;
        QFile f(path);
        // NewOnly: never write through something already there (a clash or a link).
        // Only a name already taken is worth another number; any other error repeats.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo there(path);
            if (there.exists() || there.isSymLink())
                continue;
            return fail(errc::StoreFailure,
                        QStringLiteral("The attachment could not be written to %1: %2").arg(path, f.errorString()));
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Flushed before judging: a full disk shows only when the buffer goes out.
        if (f.write(content) != content.size() || !f.flush()) {
            f.close();
            // The partial file is deleted and the key is not recorded, so a later call starts
            // over.
            QFile::remove(path);
            return fail(errc::StoreFailure, QStringLiteral("The attachment could not be written to %1.").arg(path));
        }
        f.close();
        m_written.insert(key, path);
        return path;
    }
    return fail(errc::StoreFailure, QStringLiteral("The attachment folder holds too many files of that name."));
}

void AttachmentSpool::remove()
{
    if (m_folder.isEmpty())
        return;
    // After this, m_written is cleared, so pathFor returns empty for every key.
    QDir(m_folder).removeRecursively();
    {
        QMutexLocker lock(&leftovers().mutex);
        leftovers().folders.remove(m_folder);
    }
    m_folder.clear();
    m_written.clear();
}

} // namespace messaging
