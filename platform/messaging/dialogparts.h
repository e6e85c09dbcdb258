#pragma once
// Small pieces the service's dialogs share.

#include <QHBoxLayout>
#include <QPushButton>

#include <exception>
#include <new>

namespace messaging {

// A push button with the object name tests and the keyboard find it by.
inline QPushButton *namedButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The closing row: OK (the default button) and Cancel at the right.
inline QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// What a handler shows for an exception that is not the suite's own error (every
// handler catches std::exception too, so none escapes into the event loop).
inline QString failureText(const std::exception &e)
{
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("There is not enough memory for this operation.");
    return QString::fromLocal8Bit(e.what());
}

} // namespace messaging
