#include "CChatWindow.h"
#include "IsolatedText.h"
#include "KeepLinksWhole.h"
#include "Assert.h"
#include "ChatImages.h"
#include "CChatPipeline.h"
#include "CGUI.h"
#include "CLinkKeys.h"
#include "IPlatform.h"
#include "Platform.h"
#include "WithSkinLinkColor.h"
#include <QCoreApplication>
#include <QPixmap>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextDocument>

namespace {

// Each chat line starts a block of its own; blocks that a line's HTML opened
// inside it carry this state, so trimming never splits a line.
const int CONTINUATION = 1;

// Posted at a view's first line in a pass of the event loop, ahead of any paint.
const QEvent::Type PASS_END = static_cast<QEvent::Type>(QEvent::registerEventType());

// Drops whole chat lines from the top until at most the bound is left; a first line
// longer than that goes whole. Lines are found in the stored text, so the result does
// not depend on how (or whether) the view has laid them out.
void TrimHistory(QTextDocument* pDoc)
{
    const int iBound = CGUI::Instance()->GetChatHistory();
    const int iEnd = pDoc->characterCount() - 1;
    if (iEnd <= iBound)
        return;
    const int iNeeded = iEnd - iBound;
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
    CChatPipeline* pPipeline = CGUI::Instance()->GetChatPipeline();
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
        const QPixmap image = pPipeline->SmileyImage(sPath);
        if (!image.isNull())
            pDoc->addResource(QTextDocument::ImageResource, QUrl(sPath), image);
        i = iEnd;
    }
}

} // namespace

CChatWindow::CChatWindow(QWidget* pParent) : QTextBrowser(pParent)
{
    connect(this, &QTextBrowser::anchorClicked, this, &CChatWindow::anchorClicked);
    QScrollBar* pBar = verticalScrollBar();
    connect(pBar, &QAbstractSlider::valueChanged, this, &CChatWindow::NoteScroll);
    connect(pBar, &QAbstractSlider::rangeChanged, this, &CChatWindow::FollowRange);
    document()->setUndoRedoEnabled(false);
    KeepLinesLeftToRight(document());
    CLinkKeys::Give(this);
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

bool CChatWindow::IsLayoutSuspended() const
{
    // A resize of the view lays the document out anew by itself.
    return m_bLayoutSuspended && document()->pageSize().isNull();
}

void CChatWindow::BeforeAppend()
{
    if (!m_bPassEndPosted) {
        m_bPassEndPosted = true;
        m_iPassChars = 0;
        QCoreApplication::postEvent(this, new QEvent(PASS_END), Qt::HighEventPriority);
    }
    if (!isVisible() || m_iPassChars > CGUI::Instance()->GetChatHistory())
        SuspendLayout();
}

void CChatWindow::AfterAppend(int iChars)
{
    m_iPassChars += iChars;
}

// A document without a page size is not laid out (a view that was never shown has none).
void CChatWindow::SuspendLayout()
{
    if (IsLayoutSuspended())
        return;
    QTextDocument* pDoc = document();
    if (pDoc->pageSize().isNull())
        return;
    m_bFollowAtResume = m_bFollowing;
    m_iValueAtResume = verticalScrollBar()->value();
    m_suspendedPageSize = pDoc->pageSize();
    m_bLayoutSuspended = true;
    pDoc->setPageSize(QSizeF(0, 0));
}

void CChatWindow::ResumeLayout()
{
    if (!IsLayoutSuspended()) {
        m_bLayoutSuspended = false;
        return;
    }
    m_bLayoutSuspended = false;
    QTextDocument* pDoc = document();
    pDoc->setPageSize(m_suspendedPageSize);
    pDoc->size(); // the whole layout now, so the scroll range is whole
    QScrollBar* pBar = verticalScrollBar();
    if (m_bFollowAtResume) {
        // As the lines would have left it, one by one.
        const QTextCursor current = textCursor();
        if (!current.atEnd() || current.hasSelection()) {
            QTextCursor end(pDoc);
            end.movePosition(QTextCursor::End);
            setTextCursor(end);
        }
        pBar->setValue(pBar->maximum());
    } else {
        pBar->setValue(m_iValueAtResume);
    }
}

bool CChatWindow::event(QEvent* pEvent)
{
    if (pEvent->type() == PASS_END) {
        m_bPassEndPosted = false;
        m_iPassChars = 0;
        if (isVisible())
            ResumeLayout();
        return true;
    }
    return QTextBrowser::event(pEvent);
}

void CChatWindow::showEvent(QShowEvent* pEvent)
{
    ResumeLayout();
    // The first showing scrolls only as far as the cursor's line, short of the bottom
    // margin: a view that followed the lines goes on to the bottom.
    const bool bFollowing = m_bFollowing;
    QTextBrowser::showEvent(pEvent);
    if (bFollowing)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CChatWindow::NoteScroll(int iValue)
{
    m_bFollowing = iValue == verticalScrollBar()->maximum();
}

// A resize, a wrap or a trim moves the bottom without the reader scrolling.
void CChatWindow::FollowRange(int iMinimum, int iMaximum)
{
    Q_UNUSED(iMinimum);
    if (m_bFollowing)
        verticalScrollBar()->setValue(iMaximum);
}

void CChatWindow::mousePressEvent(QMouseEvent* pEvent)
{
    m_sPressedAnchor = pEvent->button() == Qt::LeftButton ? anchorAt(pEvent->position().toPoint()) : QString();
    QTextBrowser::mousePressEvent(pEvent);
}

// A click activates the anchor that was under the press.
void CChatWindow::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_sActivatedAnchor = m_sPressedAnchor;
    QTextBrowser::mouseReleaseEvent(pEvent);
    m_sActivatedAnchor.clear();
}

// Return activates the anchor that the keyboard selected, found as the view finds it.
void CChatWindow::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::NextCharacter);
        m_sActivatedAnchor = cursor.charFormat().anchorHref();
    }
    QTextBrowser::keyPressEvent(pEvent);
    m_sActivatedAnchor.clear();
}

void CChatWindow::anchorClicked(const QUrl& url)
{
    // A call from outside a click has only the URL.
    const bool bOwnText = !m_sActivatedAnchor.isEmpty() && QUrl(m_sActivatedAnchor) == url;
    RouteLink(bOwnText ? m_sActivatedAnchor : url.toString());
}

void CChatWindow::RouteLink(const QString& sText)
{
    const QByteArray aText = sText.toLocal8Bit();
    Platform()->Log("Link to %s clicked %d", aText.constData(), int(sText.indexOf(QLatin1Char('?'))));
    if (sText.startsWith(QLatin1String("kavo://"))) {
        CGUI::Instance()->HandleLink(sText);
        return;
    }
    if (sText.startsWith(QLatin1Char('?'))) {
        const QString sName = PlayerNameOf(sText);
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
    const QString sScheme = QUrl(sText).scheme().toLower();
    if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https")) {
        Platform()->Open(aText.constData());
        return;
    }
    Platform()->Log("Link ignored: %s", aText.constData());
}

QMimeData* CChatWindow::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return QTextBrowser::createMimeDataFromSelection();
    return CopiedAsItCame(document(), selection.selectionStart(), selection.selectionEnd());
}

QString PlayerLinkTarget(const QString& sName)
{
    return QLatin1Char('?') + QString::fromLatin1(sName.toUtf8().toPercentEncoding());
}

QString PlayerNameOf(const QString& sTarget)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const QByteArray aText = QStringView(sTarget).mid(sTarget.startsWith(QLatin1Char('?')) ? 1 : 0).toUtf8();
    QByteArray aName;
    aName.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        if (aText[i] == '%' && i + 2 < aText.size() && hex(aText[i + 1]) >= 0 && hex(aText[i + 2]) >= 0) {
            aName += char(hex(aText[i + 1]) * 16 + hex(aText[i + 2]));
            i += 2;
        } else {
            aName += aText[i];
        }
    }
    return QString::fromUtf8(aName);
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
    UseSkinLinkColor(pView);
}

void TrimChat(QTextEdit* pView)
{
    TrimHistory(pView->document());
}

void AppendChat(QTextEdit* pView, QString sHtml)
{
    CChatWindow* pChat = qobject_cast<CChatWindow*>(pView);
    if (pChat)
        pChat->BeforeAppend();
    // Without a layout the scroll bar stands still; the reader's place was taken
    // when the layout was suspended and is put back when it resumes.
    const bool bUnlaid = pChat && pChat->IsLayoutSuspended();
    QScrollBar* pBar = pView->verticalScrollBar();
    KAVO_ASSERT(pBar, "CChatWindow.cpp");
    const int iValue = pBar->value();
    const bool bScrolledAway = pChat ? !pChat->IsFollowing() : iValue != pBar->maximum();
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
    const int iTrimmedCount = pDoc->characterCount();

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
    // The lobby hands each line to two panes (its channel's and "All"): the second
    // takes the import the first one made.
    cursor.insertFragment(CGUI::Instance()->GetChatPipeline()->Import(pDoc, sMarked));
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
    if (pChat)
        pChat->AfterAppend(pDoc->characterCount() - iTrimmedCount);

    if (bUnlaid) {
        // Put right when the layout resumes.
    } else if (bScrolledAway) {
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
