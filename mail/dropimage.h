#pragma once
// A picture that takes drops of message-list lines (the trash can and the printer).

#include <QLabel>
#include <QPointer>

class QMimeData;

class DropImage : public QLabel
{
    Q_OBJECT
public:
    // What a dragged message list carries.
    static constexpr const char *kMimeType = "application/x-cindervale-message-lines";

    explicit DropImage(QWidget *parent = nullptr);

    // Only drags started by this widget are taken: another program can offer the
    // same format, and a drop here deletes or prints.
    void setDragSource(QWidget *source) { m_source = source; }
    bool accepts(const QMimeData *data, const QObject *source) const;

signals:
    void dropped();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<QWidget> m_source;
};
