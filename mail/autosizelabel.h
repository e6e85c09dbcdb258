#pragma once
// A label that fits its size to its text whenever the text changes, as the status
// bar's and the list window's labels do.

#include <QLabel>

class AutoSizeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AutoSizeLabel(QWidget *parent) : QLabel(parent) {}
    explicit AutoSizeLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { adjustSize(); }
    // Hides QLabel::setText on purpose: every caller holds an AutoSizeLabel pointer.
    void setText(const QString &text)
    {
        QLabel::setText(text);
        adjustSize();
    }
};
