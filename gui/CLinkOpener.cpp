#include "CLinkOpener.h"
#include "BreakLongWords.h"
#include "CGUI.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "IsolatedText.h"
#include "KeepLinksWhole.h"
#include "Platform.h"
#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

const char* const SCHEMES[] = {"http", "https", "file"};
// The width of a line of an address no program could be asked for.
constexpr int ADDRESS_LINE_WIDTH = 360;
// An opener still busy after this has found a program: a browser it started may keep
// it running for as long as the browser is open.
constexpr int ANSWER_MS = 5000;
// The opener runs in the background of a shell: ending the shell (when the program
// ends first) leaves the opener and what it started running.
const char* const SHELL_LINE = "\"$@\" </dev/null >/dev/null 2>&1 & wait $!";

} // namespace

CLinkOpener::CLinkOpener(const QString& sProgram, QObject* pParent) : QObject(pParent), m_sProgram(sProgram) {}

CLinkOpener::~CLinkOpener()
{
    Release();
    for (const char* pScheme : SCHEMES)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
    CPlatform::Instance()->SetInvalidAddressHandler(nullptr);
}

void CLinkOpener::Install()
{
    for (const char* pScheme : SCHEMES)
        QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), this, "Open");
    CPlatform::Instance()->SetInvalidAddressHandler([this](const QString& sAddress) { TellNotValid(sAddress); });
}

void CLinkOpener::Release()
{
    m_aWaiting.clear();
    for (QProcess* pProcess : findChildren<QProcess*>()) {
        pProcess->disconnect(this);
        if (pProcess->state() != QProcess::NotRunning) {
            pProcess->kill();
            pProcess->waitForFinished(1000);
        }
        delete pProcess;
    }
}

void CLinkOpener::Open(const QUrl& url)
{
    // An address Qt cannot read would reach the opener as an empty argument.
    if (!url.isValid()) {
        Platform()->Log("Link not opened: not a valid address");
        TellNotValid(QString());
        return;
    }
    const QString sAddress = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    QProcess* pProcess = new QProcess(this);
    pProcess->setProgram(QStringLiteral("/bin/sh"));
    pProcess->setArguments({QStringLiteral("-c"), QString::fromLatin1(SHELL_LINE), QStringLiteral("sh"), m_sProgram,
                            url.toString(QUrl::FullyEncoded)});
    pProcess->setProperty("address", sAddress);
    pProcess->setStandardInputFile(QProcess::nullDevice());
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardErrorFile(QProcess::nullDevice());
    connect(pProcess, &QProcess::finished, this, [this, pProcess](int iCode, QProcess::ExitStatus eStatus) {
        Finished(pProcess, eStatus == QProcess::NormalExit && iCode == 0);
        pProcess->deleteLater();
    });
    connect(pProcess, &QProcess::errorOccurred, this, [this, pProcess](QProcess::ProcessError eError) {
        if (eError == QProcess::FailedToStart) {
            Finished(pProcess, false);
            pProcess->deleteLater();
        }
    });
    QTimer::singleShot(ANSWER_MS, pProcess, [this, pProcess] { Finished(pProcess, true); });
    m_aWaiting.append(pProcess);
    pProcess->start();
}

void CLinkOpener::Finished(QProcess* pProcess, bool bOpened)
{
    if (!m_aWaiting.removeOne(pProcess))
        return;
    if (!bOpened)
        TellNotOpened(pProcess->property("address").toString());
    emit settled();
}

void CLinkOpener::TellNotOpened(const QString& sAddress)
{
    Platform()->Log("Link not opened: no program took %s",
                    QUrl(sAddress).toString(QUrl::FullyEncoded).toLatin1().constData());
    QMessageBox* pBox = CreateBox(
        tr("No program on this computer could open this address:\n\n%1\n\nCopy it into a web browser to open it.")
            .arg(sAddress));
    pBox->show();
    emit notOpened(sAddress);
}

// Shown as written: it comes from the network, and no form of it Qt could make is left.
// Nothing opens it, so it may break anywhere a line is full rather than run off the box.
void CLinkOpener::TellNotValid(const QString& sAddress)
{
    QMessageBox* pBox = CreateBox(QString());
    if (sAddress.isEmpty()) {
        pBox->setText(tr("This is not a valid address, so it was not opened."));
    } else {
        QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (pLabel)
            pLabel->ensurePolished();
        const QString sIsolated = IsolatedText(sAddress);
        QString sShown = BreakLongWords(sIsolated.toHtmlEscaped(), pLabel ? pLabel->font() : pBox->font(), ADDRESS_LINE_WIDTH);
        sShown.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QString sText = tr("This is not a valid address, so it was not opened:\n\n%1");
        pBox->setText(sText.arg(sShown));
        // Copied, it is the address as written, to paste where it can be mended.
        if (pLabel)
            CopyAsItCame(pLabel, sText.arg(sIsolated));
    }
    pBox->show();
    emit notOpened(sAddress);
    emit settled();
}

QMessageBox* CLinkOpener::CreateBox(const QString& sText)
{
    QMessageBox* pBox = CGUI::Instance()->CreateMessageBox(QApplication::activeWindow(), sText, tr("Link Not Opened"));
    pBox->setIcon(QMessageBox::Warning);
    // The address is there to be copied, by the keys too: a selectable label takes the
    // focus from a click only, so Tab is let into it.
    pBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        pLabel->setFocusPolicy(Qt::StrongFocus);
    connect(pBox, &QDialog::finished, this, &CLinkOpener::settled);
    m_aBoxes.append(pBox);
    return pBox;
}

bool CLinkOpener::IsSettled() const
{
    if (!m_aWaiting.isEmpty())
        return false;
    for (const QPointer<QMessageBox>& pBox : m_aBoxes) {
        if (pBox && pBox->isVisible())
            return false;
    }
    return true;
}

void CLinkOpener::WaitForAnswers()
{
    if (IsSettled())
        return;
    QEventLoop loop;
    connect(this, &CLinkOpener::settled, &loop, [this, &loop] {
        if (IsSettled())
            loop.quit();
    });
    loop.exec();
}
