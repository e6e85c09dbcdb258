#pragma once
// The mail windows over a private messaging configuration: profiles and stores in a
// temporary folder of the test's own, message boxes collected instead of shown, and
// the program's end observed rather than taken. Links with the mail library.

#include "mail/mailforms.h"
#include "mail/module1.h"
#include "platform/commondialog.h"
#include "platform/forms.h"
#include "platform/programstart.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class MailWindowsFixture : public ::testing::Test
{
protected:
    MailWindowsFixture() = default;
    // A folder template without dots, for tests whose paths pass through the
    // attachment lookup (its key starts at the first dot).
    explicit MailWindowsFixture(const QString &folderTemplate) : m_folder(folderTemplate) {}

    void SetUp() override
    {
        qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(m_folder.filePath(QStringLiteral("profiles.ini"))));
        qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(m_folder.filePath(QStringLiteral("data"))));
        forms::setMessageBoxPresenter([this](const QString &text) { boxes.append(text); });
        forms::runtime().setEndHandler([] {});
        registerMailForms();
    }
    void TearDown() override
    {
        forms::runtime().end();
        forms::runtime().reset();
        forms::setMessageBoxPresenter({});
        platform::setProgramStarter(nullptr);
        platform::setCommonDialogPresenter(nullptr);
        Module1::SendWithDialogs = -1;
    }

    QStringList boxes;
    QTemporaryDir m_folder;
};
