#pragma once
// A scripted common dialog: each Show* takes the next scripted answer (a cancel when
// the script is empty) and records the settings it was shown with.

#include "platform/commondialog.h"

#include <QList>
#include <QString>

#include <deque>
#include <memory>

namespace fakes {

class FakeCommonDialog : public platform::CommonDialogPresenter
{
public:
    enum class Kind { Open, Printer, Font };
    // What a window had set when it showed the dialog.
    struct Shown {
        Kind kind;
        bool cancelError;
        QString dialogTitle;
        QString filter;
        int filterIndex;
        int flags;
        QString fontName;
        double fontSize;
        bool fontBold;
        bool fontItalic;
    };

    // The next dialog is accepted; an open dialog then returns this path.
    void pickFile(const QString &path);
    void accept();
    // The next font dialog is accepted with these values.
    void pickFont(const QString &name, double size, bool bold, bool italic);
    // The next dialog is cancelled (also what an empty script does).
    void cancel();

    bool showOpen(platform::CommonDialog &dialog) override;
    bool showPrinter(platform::CommonDialog &dialog) override;
    bool showFont(platform::CommonDialog &dialog) override;

    const QList<Shown> &shown() const { return m_shown; }

    // Creates a fake and installs it as the presenter; it stays until the process ends.
    static std::shared_ptr<FakeCommonDialog> install();

private:
    struct Answer {
        bool accept = false;
        QString fileName{};
        bool setsFont = false;
        QString fontName{};
        double fontSize = 0;
        bool fontBold = false;
        bool fontItalic = false;
    };
    Answer next(Kind kind, const platform::CommonDialog &dialog);

    std::deque<Answer> m_script;
    QList<Shown> m_shown;
};

} // namespace fakes
