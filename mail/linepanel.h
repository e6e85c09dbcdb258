#pragma once
// A flat panel that draws thin line controls (borders, rules, sunken boxes) at
// places its owner sets: the status bar, the toolbar and the list window's strip.

#include <QColor>
#include <QLine>
#include <QList>
#include <QWidget>

class LinePanel : public QWidget
{
    Q_OBJECT
public:
    explicit LinePanel(QWidget *parent = nullptr);

    // Adds a line in pixels; returns its number.
    int addLine(const QLine &line, const QColor &color);
    QLine line(int number) const { return m_lines.at(number).line; }
    QColor lineColor(int number) const { return m_lines.at(number).color; }
    void setLine(int number, const QLine &line);

    // Fills the panel with one colour.
    void setBackgroundColor(const QColor &color);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        QLine line;
        QColor color;
    };
    QList<Entry> m_lines;
};
