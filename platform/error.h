#pragma once
// The one error type that crosses from the platform seams into window code.
// Handlers catch it at their boundary; nothing lets it reach Qt's event loop.

#include <QString>
#include <exception>

namespace platform {

class Error : public std::exception
{
public:
    Error(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }

    int Number() const noexcept { return m_number; }
    const QString &Description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// Error numbers used outside the messaging service (which documents its own, 32000 and up).
namespace errors {
inline constexpr int FileNotFound = 53;        // program start: no such program
inline constexpr int CannotStart = 75;         // program start: found but would not start
inline constexpr int PrinterError = 482;       // the printer surface could not print
inline constexpr int CommonDialogCancel = 32755;
} // namespace errors

} // namespace platform
