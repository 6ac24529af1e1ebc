#include "CChatPipeline.h"
#include <QTextDocument>

QPixmap CChatPipeline::SmileyImage(const QString& sPath)
{
    auto it = m_images.find(sPath);
    if (it == m_images.end())
        it = m_images.insert(sPath, QPixmap(sPath));
    return *it;
}

// Only an import that asks its document for nothing but the style sheet and font
// compared here is shared (no images left in place, no style sheets of the line's own).
QTextDocumentFragment CChatPipeline::Import(const QTextDocument* pDoc, const QString& sHtml)
{
    for (const char* pTag : {"<img", "<link", "<style"}) {
        if (sHtml.contains(QLatin1String(pTag), Qt::CaseInsensitive))
            return QTextDocumentFragment::fromHtml(sHtml, pDoc);
    }
    SImport& last = m_lastImport;
    if (last.sHtml != sHtml || last.sStyleSheet != pDoc->defaultStyleSheet() || last.font != pDoc->defaultFont())
        last = {sHtml, pDoc->defaultStyleSheet(), pDoc->defaultFont(), QTextDocumentFragment::fromHtml(sHtml, pDoc)};
    return last.fragment;
}

void CChatPipeline::ReleaseViewCaches()
{
    m_images.clear();
    m_lastImport = SImport();
}
