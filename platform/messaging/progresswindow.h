#pragma once
// The service's modal progress window. While an action runs, input to every other
// window of the program is refused from the first moment; the window itself appears
// only after a short delay, shows what is being done, a count ("n of N" with a bar
// when the total is known), and offers Cancel.

#include <QDialog>
#include <QObject>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace messaging {

class JobState;

class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    ProgressWindow(QWidget *parent, const JobState &job);

signals:
    void cancelRequested();

protected:
    void reject() override; // Esc and the close box mean Cancel
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    const JobState &m_job;
    QLabel *m_what;
    QLabel *m_count;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

// Swallows user input for everything outside one widget while it lives; the
// program keeps painting and running timers.
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget *allowed);
    ~InputBlocker() override;
    void setAllowed(QWidget *allowed) { m_allowed = allowed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_allowed;
};

// How long an action runs before the window appears (milliseconds).
inline constexpr int kProgressDelayMs = 400;

} // namespace messaging
