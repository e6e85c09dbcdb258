#pragma once
// The private folder (mode 0700) where received attachments are written on first
// access, under sanitised, unique names. Removed at sign-off and at program exit.

#include "platform/messaging/result.h"

#include <QHash>
#include <QString>

namespace messaging {

class AttachmentSpool
{
public:
    AttachmentSpool() = default;
    ~AttachmentSpool();
    AttachmentSpool(const AttachmentSpool &) = delete;
    AttachmentSpool &operator=(const AttachmentSpool &) = delete;

    // The file for this key (one per message attachment), written once.
    Result<QString> write(const QString &key, const QString &name, const QByteArray &content);
    // The path already written for this key, or empty.
    QString pathFor(const QString &key) const { return m_written.value(key); }
    QString folder() const { return m_folder; }
    void remove();

private:
    Status ensureFolder();
    QString m_folder;
    QHash<QString, QString> m_written;
};

} // namespace messaging
