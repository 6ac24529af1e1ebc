/*
 * Shows the layer's windows and message boxes on a real display for a caller that no test steers.
 * When the process has no application and a display is configured, it makes its own QApplication,
 * mirrors each window as a widget and deletes that application in Idle once no window is alive and
 * no Qt loop of its own is running. m_iInQt counts those loops, so Idle never deletes the
 * application under a running exec or processEvents. With WINAX_AUTO_USER a scripted user presses
 * OK on each box and closes the newest window when the caller waits, reporting each step on
 * stderr. In a suite that never called Reset, NoUserInTest ends the process instead of waiting.
 */
#include "CDesktop.h"

#include "CDesktopWindow.h"
#include "CWinAxState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace winax {

namespace {

bool IsHostClass(const std::string& sClass) { return sClass == "AtlAxWin71" || sClass == "AtlAxWinLic71"; }

// An empty movie gives only the first sentence. Otherwise the UTF-16 movie name is added in curly
// quotes on a second line.
QString NoPlayerText(const std::u16string& sMovie)
{
    const QString sNone = QStringLiteral("No Flash player is installed on this system.");
    if (sMovie.empty())
        return sNone;
    return sNone + QStringLiteral("\nThe movie \u201c%1\u201d cannot be played.")
                       .arg(QString::fromUtf16(sMovie.data(), qsizetype(sMovie.size())));
}

// Set for every suite by CTest (tests/CMakeLists.txt), and so for every program a suite starts.
const char* const SUITE_VARIABLE = "KAVORIA_SUITE";

// Flushed at once so that whoever reads stderr sees each step before the next one happens.
void Tell(const QString& sStep)
{
    std::fprintf(stderr, "winax user: %s\n", sStep.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// A steered layer reports no desktop without touching Qt at all.
bool CDesktop::Active()
{
    if (m_bSteered)
        return false;
    return EnsureApplication();
}

// There are three cases. A widget application the caller made gives true; a core application
// without widgets gives false, because a second application cannot be made; with no application,
// one is made if a display is configured. The environment is read only once. argc and argv are
// members because QApplication needs them valid for its whole lifetime.
bool CDesktop::EnsureApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false; // the caller's own, without widgets
    if (!m_bChecked) {
        m_bChecked = true;
        m_bAutoUser = qEnvironmentVariableIntValue("WINAX_AUTO_USER") != 0;
        // Without a display Qt would end the process; the caller gets the layer's error instead.
        m_bDisplay = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
                     || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }
    if (m_bDisplay)
        m_pOwnApplication = new QApplication(m_iArgc, m_apArgv);
    return m_bDisplay;
}

QSize CDesktop::ScreenSize()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->geometry().size() : QSize();
}

// A child whose parent has no widget gets none either, so Place, Show and Destroy on it return
// early.
void CDesktop::Create(HWND hWnd)
{
    QWidget* pParent = hWnd->hParent ? hWnd->hParent->pWidget.data() : nullptr;
    if (hWnd->hParent && !pParent)
        return;
    QWidget* pWidget = nullptr;
    if (!pParent) {
        pWidget = new CDesktopWindow(hWnd);
        pWidget->setWindowTitle(QString::fromStdString(hWnd->sTitle));
    } else if (IsHostClass(hWnd->sClass)) {
        auto* pLabel = new QLabel(NoPlayerText({}), pParent);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(Qt::AlignCenter);
        pLabel->setWordWrap(true);
        pLabel->setMargin(8);
        pWidget = pLabel;
    } else {
        pWidget = new QWidget(pParent);
    }
    pWidget->setObjectName(QString::fromStdString(hWnd->sClass));
    hWnd->pWidget = pWidget;
    Place(hWnd);
}

// For example, a framed top-level window at 100,50 with a frame of left 4 and top 24 puts its
// widget at 104,74, sized to the client rectangle. askedBefore keeps the previous asked size.
void CDesktop::Place(HWND hWnd)
{
    QWidget* pWidget = hWnd->pWidget;
    if (!pWidget)
        return;
    RECT rc{};
    GetClientRect(hWnd, &rc);
    // A top-level window's place is its frame's; the widget is what is inside the frame.
    QPoint at(hWnd->x, hWnd->y);
    if (!hWnd->hParent && (hWnd->dwStyle & (WS_CAPTION | WS_THICKFRAME)))
        at += QPoint(hWnd->frame.left(), hWnd->frame.top());
    hWnd->askedBefore = hWnd->askedClient;
    hWnd->askedClient = QSize(rc.right, rc.bottom);
    pWidget->setGeometry(QRect(at, hWnd->askedClient));
}

void CDesktop::Show(HWND hWnd)
{
    QWidget* pWidget = hWnd->pWidget;
    if (!pWidget)
        return;
    // Only a top-level window that becomes visible takes the display's frame. A hidden one keeps
    // its previous frame.
    pWidget->setVisible(hWnd->bVisible);
    if (auto* pWindow = qobject_cast<CDesktopWindow*>(pWidget); pWindow && hWnd->bVisible)
        pWindow->TakeDisplayFrame();
}

// The handle loses its widget before deletion. A window destroyed during its own resize handler is
// deleted later, because deleting it now would free the object whose handler is still running.
void CDesktop::Destroy(HWND hWnd)
{
    QWidget* pWidget = hWnd->pWidget;
    hWnd->pWidget = nullptr;
    if (!pWidget)
        return;
    pWidget->hide();
    // A window destroyed from its own handler goes once the handler is done.
    const auto* pWindow = qobject_cast<CDesktopWindow*>(pWidget);
    if (pWindow && pWindow->InHandler())
        pWidget->deleteLater();
    else
        delete pWidget;
}

void CDesktop::ShowMovie(HWND hHost, const std::u16string& sMovie)
{
    if (auto* pLabel = qobject_cast<QLabel*>(hHost->pWidget.data()))
        pLabel->setText(NoPlayerText(sMovie));
}

// Answers IDOK whatever uType asks for. The Idle afterwards may delete the layer's own application
// if no window is alive any more.
int CDesktop::Box(HWND hOwner, const QString& sText, const QString& sCaption, UINT uType)
{
    ShowBox(hOwner, sText, sCaption, uType);
    Idle();
    // A box with only OK answers OK, however it is closed.
    return IDOK;
}

// The box gets an owner only while that window is live. For the automatic user, a zero-delay timer
// parented to the box fires once exec's loop runs, reports the OK text without its '&' mark, and
// clicks it. m_iInQt keeps Idle from running while exec does.
void CDesktop::ShowBox(HWND hOwner, const QString& sText, const QString& sCaption, UINT uType)
{
    QWidget* pOwner = CWinAxState::Get().IsLive(hOwner) ? hOwner->pWidget.data() : nullptr;
    QMessageBox box(uType & MB_ICONERROR ? QMessageBox::Critical : QMessageBox::NoIcon, sCaption, sText,
                    QMessageBox::Ok, pOwner);
    box.setTextFormat(Qt::PlainText);
    if (m_bAutoUser) {
        QTimer::singleShot(0, &box, [&box] {
            QAbstractButton* pOk = box.button(QMessageBox::Ok);
            Tell(QStringLiteral("%1 on \"%2\" | %3").arg(pOk->text().remove(u'&'), box.text(), box.windowTitle()));
            pOk->click();
        });
    }
    NoUserInTest();
    ++m_iInQt;
    box.exec();
    --m_iInQt;
}

// The automatic user processes pending events without blocking. If a message arrived, it returns
// true; otherwise it closes the newest window and returns false when there is nothing left to
// close. Without the automatic user, the call blocks until Qt has an event and then picks up the
// window frames.
bool CDesktop::Wait()
{
    if (m_bAutoUser) {
        Look();
        if (!ThisThread().dqMessages.empty())
            return true;
        return CloseNewestWindow();
    }
    NoUserInTest();
    ++m_iInQt;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --m_iInQt;
    TakeDisplayFrames();
    return true;
}

void CDesktop::NoUserInTest() const
{
    if (m_bTaken || m_bAutoUser || !qEnvironmentVariableIsSet(SUITE_VARIABLE))
        return;
    qFatal("winax: the layer waits for a user at the display, and in a test (%s) nobody comes: it never called "
           "winax::Reset() (Reset() scripts the user; Reset(winax::Input::Display) lets the test act at the "
           "display; a program the test starts as a caller wants WINAX_AUTO_USER=1)",
           qPrintable(qEnvironmentVariable(SUITE_VARIABLE)));
}

void CDesktop::Look()
{
    ++m_iInQt;
    QCoreApplication::processEvents();
    --m_iInQt;
    TakeDisplayFrames();
}

// Skips windows that are dead or being destroyed, since their handles must not reach the frame
// update.
void CDesktop::TakeDisplayFrames()
{
    for (const auto& p : CWinAxState::Get().m_vWindows)
        if (auto* pWindow = qobject_cast<CDesktopWindow*>(p->pWidget.data()); pWindow && p->bAlive && !p->bDestroying)
            pWindow->TakeDisplayFrame();
}

// Nothing is deleted if the layer made no application, if a Qt loop of its own is running, or if
// any window is still alive.
void CDesktop::Idle()
{
    if (!m_pOwnApplication || m_iInQt > 0)
        return;
    for (const auto& p : CWinAxState::Get().m_vWindows)
        if (p->bAlive)
            return;
    delete m_pOwnApplication;
    m_pOwnApplication = nullptr;
}

// Reports the title, frame geometry, client size and label text, with newlines flattened to
// spaces. close() only reaches closeEvent, which posts WM_CLOSE, so the window procedure decides
// whether the window goes.
bool CDesktop::CloseNewestWindow()
{
    const HWND hTop = CWinAxState::Get().NewestTopLevel();
    QWidget* pWidget = hTop ? hTop->pWidget.data() : nullptr;
    if (!pWidget || !pWidget->isVisible()) {
        Tell(QStringLiteral("nothing left to close"));
        return false;
    }
    const auto* pLabel = pWidget->findChild<QLabel*>();
    const QRect frame = pWidget->frameGeometry();
    const auto n = [](int i) { return QString::number(i); };
    Tell(QStringLiteral("closes \"%1\" at %2,%3 size %4x%5 client %6x%7 showing \"%8\"")
             .arg(pWidget->windowTitle(), n(frame.x()), n(frame.y()), n(frame.width()), n(frame.height()),
                  n(pWidget->width()), n(pWidget->height()), pLabel ? pLabel->text().replace(u'\n', u' ') : QString()));
    pWidget->close();
    return true;
}

} // namespace winax
