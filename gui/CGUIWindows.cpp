#include "CGUI.h"
#include "IsolatedText.h"
#include "CChatWindow.h"
#include "CLobby.h"
#include "CLobbyLauncher.h"
#include "COptions.h"
#include "CSetting.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "Trace.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>

namespace {

const char* const PROFILE_PAGE = "http://www.kavoria.net/user/%1";

// The program's standard box. Its text is shown as plain text: messages carry
// reasons and names that come from the service.
QMessageBox* StandardBox(QWidget* pParent, const QString& sText, const QString& sTitle)
{
    QMessageBox* pBox = new QMessageBox(pParent);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->setIcon(QMessageBox::Critical);
    pBox->setTextFormat(Qt::PlainText);
    pBox->setText(sText);
    pBox->setWindowTitle(sTitle);
    pBox->setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    return pBox;
}

// Shows a box once the window it belongs to shows, where that window was placed: raised
// from the window's constructor it would stand wherever the window was not yet, over another.
class CBoxAfterShow : public QObject {
public:
    CBoxAfterShow(QMessageBox* pBox, QWidget* pWindow) : QObject(pBox), m_pBox(pBox) { pWindow->installEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Sent once the window's own placing on its show is done.
        if (pEvent->type() == QEvent::ShowToParent) {
            pWatched->removeEventFilter(this);
            m_pBox->show();
            deleteLater();
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QMessageBox* m_pBox;
};

} // namespace

QMessageBox* CGUI::CreateMessageBox(QWidget* pParent, const QString& sText, const QString& sTitle)
{
    TRACE_FUNC("CGUI::CreateMessageBox");
    return StandardBox(pParent, sText, sTitle);
}

void CGUI::DisplayError(QWidget* pParent, bool bNotifyParent, const QString& sText, const QString& sTitle, bool bWait)
{
    TRACE_FUNC("CGUI::DisplayError");
    QMessageBox* pBox = StandardBox(pParent, sText, sTitle);
    if (bNotifyParent && pParent) {
        if (pParent->metaObject()->indexOfSlot("messageClosed(int)") >= 0)
            QObject::connect(pBox, SIGNAL(finished(int)), pParent, SLOT(messageClosed(int)));
        else
            m_pFactory->GetPlatform()->Log("%s has no messageClosed(int)", pParent->metaObject()->className());
    }
    if (bWait) {
        pBox->exec();
        return;
    }
    pBox->setModal(true);
    pBox->show();
}

void CGUI::DisplayErrorOnceShown(QWidget* pWindow, const QString& sText, const QString& sTitle)
{
    if (pWindow->isVisible()) {
        DisplayError(pWindow, false, sText, sTitle);
        return;
    }
    QMessageBox* pBox = StandardBox(pWindow, sText, sTitle);
    pBox->setModal(true);
    new CBoxAfterShow(pBox, pWindow);
}

void CGUI::SetChatHistory(int iChars)
{
    // None (0, as the next start reads it) is the default bound; a bound edited by hand
    // beyond the settings dialog's counts as its highest, as the dialog shows it.
    m_iChatHistory = iChars > 0 ? qMin(iChars, CHAT_HISTORY_MAX_CHARS) : CHAT_HISTORY_CHARS;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* pWidget : QApplication::allWidgets())
        if (CChatWindow* pView = qobject_cast<CChatWindow*>(pWidget))
            TrimChat(pView);
}

namespace {

// Keeps a notice told before any window was up above each window of the program that shows
// after it, until it is closed: without a window manager nothing keeps a window on top, and
// the log-in and then the launcher would cover it. A modal window (the log-in) takes it as
// its own, so it still takes the user's click.
class CNoticeAbove : public QObject {
public:
    explicit CNoticeAbove(QMessageBox* pBox) : QObject(pBox), m_pBox(pBox) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Show || pWatched == m_pBox || !pWatched->isWidgetType())
            return QObject::eventFilter(pWatched, pEvent);
        QWidget* pWindow = static_cast<QWidget*>(pWatched);
        const Qt::WindowType type = pWindow->windowType();
        if (!pWindow->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool && type != Qt::SplashScreen))
            return QObject::eventFilter(pWatched, pEvent);
        if (pWindow->windowHandle() && m_pBox->windowHandle())
            m_pBox->windowHandle()->setTransientParent(pWindow->windowHandle());
        // Once more when the window is up: the window system stacks a window as it maps it.
        m_pBox->raise();
        QTimer::singleShot(0, m_pBox, [pBox = m_pBox] { pBox->raise(); });
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QMessageBox* m_pBox;
};

void ShowSettingsNotice(QMessageBox* pBox)
{
    pBox->setIcon(QMessageBox::Warning);
    // Only a notice: it holds up nothing, and closing it never ends the program.
    pBox->setWindowModality(Qt::NonModal);
    pBox->setAttribute(Qt::WA_QuitOnClose, false);
    // Above the window the user is in (the Settings dialog that saved), over its middle; not
    // its child, since the box outlives it. Told at the start, before any window is up, it
    // stays above each window shown next (a window manager keeps it on top as well).
    QWidget* pUserIn = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (pUserIn) {
        pBox->adjustSize();
        pBox->move(pUserIn->frameGeometry().center() - pBox->rect().center());
        pBox->winId();
        pBox->windowHandle()->setTransientParent(pUserIn->window()->windowHandle());
    } else {
        pBox->setWindowFlag(Qt::WindowStaysOnTopHint);
        new CNoticeAbove(pBox);
    }
    pBox->show();
    pBox->raise();
    pBox->activateWindow();
}

} // namespace

void CGUI::TellStoreFailure(const QString& sPath)
{
    // Without a window system nobody would see a box; the platform has logged it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox* pBox = StandardBox(nullptr,
        QObject::tr("Your settings cannot be saved to %1. Changes made now will be lost when Kavo closes.")
            .arg(QDir::toNativeSeparators(sPath)),
        QObject::tr("Settings Error"));
    ShowSettingsNotice(pBox);
}

void CGUI::TellStoreUnreadable(const QString& sPath, const QString& sKept)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QString sText = QObject::tr("Your settings could not be read from %1, so Kavo uses its default settings.")
                        .arg(IsolatedText(QDir::toNativeSeparators(sPath)));
    sText += QLatin1Char(' ');
    if (sKept == sPath)
        sText += QObject::tr("It is not a file, and has been left as it is; changes made now will be lost when Kavo closes.");
    else
        sText += sKept.isEmpty() ? QObject::tr("The unreadable file could not be kept under another name.")
                                 : QObject::tr("The unreadable file has been kept as %1.").arg(IsolatedText(QDir::toNativeSeparators(sKept)));
    ShowSettingsNotice(StandardBox(nullptr, sText, QObject::tr("Settings Error")));
}

void CGUI::TellLinkEntryFailure(const QString& sPath)
{
    if (m_bLinkEntryFailureTold || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_bLinkEntryFailureTold = true;
    ShowSettingsNotice(StandardBox(nullptr,
        QObject::tr("Kavo could not save %1, so kavo:// links may not open Kavo. The disk may be full.")
            .arg(IsolatedText(QDir::toNativeSeparators(sPath))),
        QObject::tr("Settings Error")));
}

QLabel* CGUI::PlayerContextMenuHeader(QWidget* pParent, const QString& sShown)
{
    QLabel* pLabel = new QLabel(pParent);
    pLabel->setObjectName(QStringLiteral("PlayerContextMenuLabel"));
    pLabel->setFrameStyle(QFrame::StyledPanel);
    pLabel->setGeometry(10, 10, 100, 71);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Names come from the service: shown as they are, never as markup.
    pLabel->setText(QStringLiteral("<b>%1</b>").arg(sShown.toHtmlEscaped()));
    pLabel->setLineWidth(2);
    pLabel->setAutoFillBackground(true);
    pLabel->setWordWrap(true);
    return pLabel;
}

void CGUI::AddPlayerMenuHeader(QMenu* pMenu, const QString& sShown)
{
    QWidgetAction* pHeader = new QWidgetAction(pMenu);
    pHeader->setDefaultWidget(PlayerContextMenuHeader(pMenu, sShown));
    // The menu's keys pass over separators whatever the style; a disabled entry would
    // still be a stop under styles that let one be current (and look greyed). A leading
    // separator is dropped unless the menu keeps its separators.
    pHeader->setSeparator(true);
    pMenu->setSeparatorsCollapsible(false);
    pMenu->addAction(pHeader);
}

QString CGUI::GetSetting(const char* pGroup, const char* pKey)
{
    QString sValue;
    m_pFactory->GetPlatform()->GetString(pGroup, pKey, &sValue);
    return sValue;
}

QString CGUI::GetSetting(const CSetting& setting)
{
    return setting.Text(m_pFactory->GetPlatform());
}

// The keys as they are now, not as the event being handled saw them.
bool CGUI::IsControlHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool CGUI::IsShiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void CGUI::RunProgram(const QString& sTarget)
{
    // A program is started; a document or web address goes to its handler.
    QFileInfo program(sTarget);
    if (!program.isFile() && sTarget.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.setFile(sTarget.chopped(4));
    if (program.isFile() && program.isExecutable()) {
        QProcess::startDetached(program.absoluteFilePath(), {}, QDir::currentPath());
        return;
    }
    m_pFactory->GetPlatform()->Open(sTarget.toLocal8Bit().constData());
}

void CGUI::ViewProfile(int iUserId)
{
    TRACE_FUNC("CGUI::ViewProfile");
    const QString sPage = QString::fromLatin1(PROFILE_PAGE).arg(iUserId);
    m_pFactory->GetPlatform()->Open(sPage.toLatin1().constData());
}

bool CGUI::IsForeground(QWidget* pWindow)
{
    if (!pWindow || !pWindow->isActiveWindow())
        return false;
    const QWindow* pFocus = QGuiApplication::focusWindow();
    return pFocus && pFocus == pWindow->window()->windowHandle();
}

void CGUI::Exit()
{
    TRACE_FUNC("CGUI::Exit");
    // Lobby windows leave the list from their destructors, later, so it does not
    // shrink while they are closed.
    for (int i = 0; i < m_aLobbies.size(); ++i)
        m_aLobbies.at(i)->close();
    if (m_pMessenger)
        m_pMessenger->Exit();
    if (m_pLauncher)
        m_pLauncher->close();
    if (m_pOptions)
        m_pOptions->close();
}

void CGUI::Logout(bool bAllowAutoLogin)
{
    TRACE_FUNC("CGUI::Logout");
    m_bRestartRequested = true;
    m_bAutoLoginAllowed = bAllowAutoLogin;
    Exit();
}

void CGUI::ShowLauncher(bool bStartup)
{
    TRACE_FUNC("CGUI::ShowLauncher");
    if (m_pLauncher) {
        m_pLauncher->activateWindow();
        return;
    }
    m_pLauncher = new CLobbyLauncher(bStartup, nullptr, Qt::WindowFlags());
    m_pLauncher->show();
}

void CGUI::ShowSettings()
{
    TRACE_FUNC("CGUI::ShowSettings");
    if (m_pOptions) {
        m_pOptions->activateWindow();
        return;
    }
    m_pOptions = new COptions(nullptr);
    m_pOptions->show();
}

void CGUI::ShowFriends()
{
    TRACE_FUNC("CGUI::ShowFriends");
    if (m_pMessenger) {
        // Closing the friends window hides it to the tray: bring it back, not only
        // activate it where nobody can see it.
        m_pMessenger->BringBack();
        return;
    }
    m_pMessenger = new MyInstantMessenger(nullptr);
    m_pMessenger->show();
}
