#pragma once
// A picture that takes drops of message-list lines (the trash can and the printer).

#include <QLabel>

class DropImage : public QLabel
{
    Q_OBJECT
public:
    // What a dragged message list carries; nothing else is accepted.
    static constexpr const char *kMimeType = "application/x-cindervale-message-lines";

    explicit DropImage(QWidget *parent = nullptr);

signals:
    void dropped();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
