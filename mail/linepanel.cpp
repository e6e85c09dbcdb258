/*
 * Stores coloured lines under the numbers addLine returns, and setLine moves one of them. Each
 * change schedules a repaint, and paintEvent draws every line one pixel wide, in the order they
 * were added.
 */
#include "mail/linepanel.h"

#include <QPainter>

LinePanel::LinePanel(QWidget *parent) : QWidget(parent) {}

int LinePanel::addLine(const QLine &line, const QColor &color)
{
    m_lines.append({line, color});
    update();
    // A number is the entry's list position; no member removes entries, so a returned number stays
    // valid.
    return int(m_lines.size()) - 1;
}

void LinePanel::setLine(int number, const QLine &line)
{
    m_lines[number].line = line;
    update();
}

void LinePanel::setBackgroundColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void LinePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const Entry &e : std::as_const(m_lines)) {
        painter.setPen(QPen(e.color, 1));
        painter.drawLine(e.line);
    }
}

void LinePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
