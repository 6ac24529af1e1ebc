#include "CChatWindow.h"
#include "Assert.h"
#include "ChatImages.h"
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QHash>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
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
    cursor.beginEditBlock();
    cursor.setPosition(iCut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    pDoc->begin().setUserState(-1);
    cursor.endEditBlock();
}

// Smiley images go into each document decoded: left to the view, every image of every
// line would be read and decoded again at each layout.
void ProvideImages(QTextDocument* pDoc, const QString& sHtml)
{
    static QHash<QString, QPixmap> s_images;
    static const QLatin1String src("<img src=\"");
    for (qsizetype i = sHtml.indexOf(src); i >= 0; i = sHtml.indexOf(src, i)) {
        i += src.size();
        const qsizetype iEnd = sHtml.indexOf(QLatin1Char('"'), i);
        if (iEnd < 0)
            return;
        QString sPath = sHtml.mid(i, iEnd - i);
        if (sPath.contains(QLatin1Char('&')))
            sPath.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        auto it = s_images.find(sPath);
        if (it == s_images.end())
            it = s_images.insert(sPath, QPixmap(sPath));
        if (!it->isNull())
            pDoc->addResource(QTextDocument::ImageResource, QUrl(sPath), *it);
        i = iEnd;
    }
}

// The lobby hands each line to two panes (its channel's and "All"): the second takes
// the import the first one made. Only an import that asks its document for nothing
// but the style sheet and font compared here is shared (no images left in place, no
// style sheets of the line's own).
QTextDocumentFragment Import(const QTextDocument* pDoc, const QString& sHtml)
{
    struct SImport {
        QString sHtml;
        QString sStyleSheet;
        QFont font;
        QTextDocumentFragment fragment;
    };
    static SImport s_last;
    for (const char* pTag : {"<img", "<link", "<style"}) {
        if (sHtml.contains(QLatin1String(pTag), Qt::CaseInsensitive))
            return QTextDocumentFragment::fromHtml(sHtml, pDoc);
    }
    if (s_last.sHtml != sHtml || s_last.sStyleSheet != pDoc->defaultStyleSheet() || s_last.font != pDoc->defaultFont())
        s_last = {sHtml, pDoc->defaultStyleSheet(), pDoc->defaultFont(), QTextDocumentFragment::fromHtml(sHtml, pDoc)};
    return s_last.fragment;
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

void CChatWindow::showEvent(QShowEvent* pEvent)
{
    // The first showing scrolls only as far as the cursor's line, short of the bottom
    // margin; the next line would then take the view for one scrolled away.
    QTextBrowser::showEvent(pEvent);
    if (m_bAtBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CChatWindow::hideEvent(QHideEvent* pEvent)
{
    m_bAtBottom = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    QTextBrowser::hideEvent(pEvent);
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

    // The new line moves the whole text (the top is trimmed, the bottom followed), so
    // the viewport is repainted whole anyway: scrolling its old pixels around first,
    // as every range and value change of the scroll bar would, is wasted.
    QWidget* pPort = pView->viewport();
    const bool bUpdates = pPort->updatesEnabled();
    if (bUpdates)
        pPort->setUpdatesEnabled(false);
    TrimHistory(pDoc);

    // The new line in one edit: it is laid out once, after the edit, and no cursor
    // step in between lays out a line to learn its x. (The trim stays a change of its
    // own: one change from the top to the end would lay out every line again.)
    QTextCursor cursor(pDoc);
    cursor.beginEditBlock();

    // A new block for every line but the first: the "<br>" of the line before.
    cursor.movePosition(QTextCursor::End);
    if (!pDoc->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int iStart = cursor.position();
    ProvideImages(pDoc, sHtml);
    QStringList aImages;
    const QString sMarked = ChatImages::Mark(sHtml, aImages);
    cursor.insertFragment(Import(pDoc, sMarked));
    if (!aImages.isEmpty() && !ChatImages::Place(pDoc, iStart, aImages)) {
        cursor.setPosition(iStart);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertHtml(sHtml);
    }
    QTextBlock block = pDoc->findBlock(iStart);
    block.setUserState(-1);
    for (block = block.next(); block.isValid(); block = block.next())
        block.setUserState(CONTINUATION);
    cursor.movePosition(QTextCursor::End);
    cursor.endEditBlock();

    if (bScrolledAway) {
        pView->setTextCursor(saved);
        pBar->setValue(iValue);
    } else {
        // A cursor at the end moved along with the new text already; setting it again
        // would only make the view lay out and scroll twice.
        const QTextCursor current = pView->textCursor();
        if (!current.atEnd() || current.hasSelection())
            pView->setTextCursor(cursor);
        pBar->setValue(pBar->maximum());
    }
    if (bUpdates)
        pPort->setUpdatesEnabled(true);
}
