#include "CChatWindow.h"
#include "Assert.h"
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Each chat line starts a block of its own; blocks that a line's HTML opened
// inside it carry this state, so trimming never splits a line.
const int CONTINUATION = 1;

IPlatform* Platform()
{
    return CGUI::Instance()->GetFactory()->GetPlatform();
}

// Drops whole chat lines from the top until at most the bound is left; a first line
// longer than that goes whole. Lines are found in the stored text, so the result does
// not depend on how (or whether) the view has laid them out.
void TrimHistory(QTextDocument* pDoc)
{
    const int iEnd = pDoc->characterCount() - 1;
    if (iEnd <= CHAT_HISTORY_CHARS)
        return;
    const int iNeeded = iEnd - CHAT_HISTORY_CHARS;
    int iCut = 0;
    QTextBlock block = pDoc->begin();
    while (block.isValid() && iCut < iNeeded) {
        block = block.next();
        while (block.isValid() && block.userState() == CONTINUATION)
            block = block.next();
        iCut = block.isValid() ? block.position() : iEnd;
    }
    QTextCursor cursor(pDoc);
    cursor.setPosition(iCut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    pDoc->begin().setUserState(-1);
}

} // namespace

CChatWindow::CChatWindow(QWidget* pParent) : QTextBrowser(pParent)
{
    connect(this, &QTextBrowser::anchorClicked, this, &CChatWindow::anchorClicked);
    document()->setUndoRedoEnabled(false);
}

void CChatWindow::SetHeightHint(int iHeight)
{
    m_bHintOverride = true;
    m_iHintHeight = iHeight;
    updateGeometry();
}

QSize CChatWindow::sizeHint() const
{
    QSize size = QTextBrowser::sizeHint();
    if (m_bHintOverride)
        size.setHeight(m_iHintHeight);
    return size;
}

QSize CChatWindow::minimumSizeHint() const
{
    QSize size = QTextBrowser::minimumSizeHint();
    if (m_bHintOverride)
        size.setHeight(m_iHintHeight);
    return size;
}

void CChatWindow::anchorClicked(const QUrl& url)
{
    const QString sText = url.toString();
    const QByteArray aText = sText.toLocal8Bit();
    Platform()->Log("Link to %s clicked %d", aText.constData(), int(sText.indexOf(QLatin1Char('?'))));
    if (sText.startsWith(QLatin1String("kavo://"))) {
        CGUI::Instance()->HandleLink(sText);
        return;
    }
    if (sText.startsWith(QLatin1Char('?'))) {
        const QString sName = sText.mid(1);
        if (m_pPrivateChat) {
            emit privateNameClicked(sName);
            return;
        }
        if (!m_pPlayerList)
            return;
        CGUI* pGui = CGUI::Instance();
        emit playerNameClicked(sName, pGui->IsControlHeld(), pGui->IsShiftHeld());
        return;
    }
    // Lines come from other players: only web pages go to the browser, never local
    // files, programs or other schemes.
    const QString sScheme = url.scheme().toLower();
    if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https")) {
        Platform()->Open(aText.constData());
        return;
    }
    Platform()->Log("Link ignored: %s", aText.constData());
}

void SetupChatView(CChatWindow* pView, CPlayerList* pList, PrivateChatDlg* pDialog)
{
    KAVO_ASSERT(pView->verticalScrollBar(), "CChatWindow.cpp");
    pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pView->setOpenExternalLinks(false);
    pView->setAcceptRichText(false);
    pView->setOpenLinks(false);
    if (pList)
        pView->m_pPlayerList = pList;
    pView->m_pPrivateChat = pDialog;
    // Links default to dark blue; the skin may offer a colour that reads on its background.
    const QString sLink = CGUI::Instance()->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("link-color"), false);
    const QColor color = QColor::fromString(sLink);
    if (color.isValid()) {
        QPalette palette = pView->palette();
        palette.setColor(QPalette::Link, color);
        pView->setPalette(palette);
    }
}

void AppendChat(QTextEdit* pView, QString sHtml)
{
    QScrollBar* pBar = pView->verticalScrollBar();
    KAVO_ASSERT(pBar, "CChatWindow.cpp");
    const int iValue = pBar->value();
    const bool bScrolledAway = iValue != pBar->maximum();
    const QTextCursor saved = pView->textCursor();
    QTextDocument* pDoc = pView->document();
    if (pDoc->isUndoRedoEnabled())
        pDoc->setUndoRedoEnabled(false);

    TrimHistory(pDoc);

    // A new block for every line but the first: the "<br>" of the line before.
    QTextCursor cursor(pDoc);
    cursor.movePosition(QTextCursor::End);
    if (!pDoc->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int iStart = cursor.position();
    cursor.insertHtml(sHtml);
    QTextBlock block = pDoc->findBlock(iStart);
    block.setUserState(-1);
    for (block = block.next(); block.isValid(); block = block.next())
        block.setUserState(CONTINUATION);

    if (bScrolledAway) {
        pView->setTextCursor(saved);
        pBar->setValue(iValue);
    } else {
        cursor.movePosition(QTextCursor::End);
        pView->setTextCursor(cursor);
        pBar->setValue(pBar->maximum());
    }
}
