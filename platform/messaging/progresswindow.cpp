/*
 * Shows a job's progress by polling a shared JobState rather than being signalled. Cancel, Esc and
 * the close request all end in one cancelRequested, which the button sends only while it is
 * enabled. InputBlocker is an application-wide event filter that drops user input to every object
 * outside the allowed widget's tree for as long as it exists.
 */
#include "platform/messaging/progresswindow.h"

#include "platform/messaging/worker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace messaging {

ProgressWindow::ProgressWindow(QWidget *parent, const JobState &job)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_job(job)
{
    setObjectName(QStringLiteral("messagingProgress"));
    setWindowTitle(QStringLiteral("Cindervale Messaging"));
    m_what = new QLabel(this);
    m_what->setObjectName(QStringLiteral("whatLabel"));
    m_what->setMinimumWidth(280);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    // Hidden until refresh finds a known total.
    m_bar->hide();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Disabling the button blocks a second cancel and also freezes refresh, so "Cancelling..."
        // stays on screen.
        m_cancel->setEnabled(false);
        m_what->setText(QStringLiteral("Cancelling..."));
        emit cancelRequested();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(m_count);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &ProgressWindow::refresh);
    // Polls every 100 ms and fills the labels at once, so the window never first appears blank.
    poll->start(100);
    refresh();
}

void ProgressWindow::refresh()
{
    if (!m_cancel->isEnabled())
        return;
    m_what->setText(m_job.what());
    const qint64 n = m_job.count();
    const qint64 total = m_job.total();
    const qint64 bytes = m_job.bytes();
    const qint64 bytesTotal = m_job.bytesTotal();
    const QLocale locale;
    // A bar only where the end is known; otherwise a plain running count.
    qint64 done = -1, of = 0;
    // An item total takes priority over bytes. For example, 1200 of 5000 items shows "1,200 of
    // 5,000" in the locale's format, with the bar at 24%.
    if (total > 0) {
        m_count->setText(QStringLiteral("%1 of %2").arg(locale.toString(n), locale.toString(total)));
        done = n;
        of = total;
    } else if (bytes > 0) {
        m_count->setText(bytesTotal > 0 ? QStringLiteral("%1 of %2").arg(locale.formattedDataSize(bytes),
                                                                         locale.formattedDataSize(bytesTotal))
                                        : locale.formattedDataSize(bytes));
        if (bytesTotal > 0) {
            done = bytes;
            of = bytesTotal;
        }
    } else {
        m_count->setText(n > 0 ? locale.toString(n) : QString());
    }
    if (of > 0) {
        // QProgressBar counts in int: scale large byte counts down.
        const int scale = of > (1 << 30) ? 1024 : 1;
        m_bar->setRange(0, int(of / scale));
        // done is clamped, so a count past the total fills the bar instead of exceeding its range.
        m_bar->setValue(int(std::min(done, of) / scale));
        m_bar->show();
    } else {
        m_bar->hide();
    }
}

void ProgressWindow::reject()
{
    // Once cancelling, Esc and close do nothing and the dialog stays open.
    if (m_cancel->isEnabled())
        m_cancel->click();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // A close is always refused; only code can end the window.
    event->ignore();
    reject();
}

InputBlocker::InputBlocker(QWidget *allowed) : m_allowed(allowed)
{
    // A filter on qApp sees every event to every object of the program before it is delivered.
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker() { qApp->removeEventFilter(this); }

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    // Only kinds of user input are candidates; paint, timer and all other events pass.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::Drop:
        break;
    case QEvent::Close:
        // A Close sent by the program itself passes, so code can still close windows; one from the
        // window system is blocked.
        if (!event->spontaneous())
            return false;
        break;
    default:
        return false;
    }
    // With no allowed widget, all input is swallowed.
    if (!m_allowed)
        return true;
    // Walks up the parent chain, so input to any child of the allowed widget, including a dialog
    // parented to it, passes.
    for (QObject *o = watched; o; o = o->parent())
        if (o == m_allowed)
            return false;
    // QWindow targets of the allowed widget.
    if (watched->isWindowType() && static_cast<QObject *>(m_allowed->windowHandle()) == watched)
        return false;
    return true;
}

} // namespace messaging
