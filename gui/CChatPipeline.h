#pragma once
#include "CShownFields.h"
#include "CTextMatcher.h"
#include <QFont>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QVector>

class QTextDocument;

// What the chat text road keeps between lines: the matchers built from the smiley
// map and the word list, the decoded smiley images and the last imported line. The
// GUI manager owns one; the text steps need no application object, so a test or a
// fuzzer may own one of its own.
class CChatPipeline {
public:
    // The lists the steps work with; a matcher is built again on the first line after
    // its list changed (an unchanged list shares its data, so the check is cheap).
    void SetSmileys(const QMap<QString, QString>& smileyMap);
    void SetWords(const QStringList& aWords);

    // Escapes the text, makes anchors of addresses (of rooms too, with bRoomLinks), then
    // smileys and the word mask as switched, then the prefix cut. The result holds no
    // markup but the pipeline's own anchors and images.
    QString Format(const QString& sText, bool bEmoticons, bool bBadWords, bool bRoomLinks = true);
    // The single steps, on HTML that is already escaped; markup in it stays whole.
    QString MakeLinks(const QString& sHtml);
    QString MakeEmoticons(const QString& sHtml);
    QString FilterBadWords(const QString& sHtml);

    // Chat view (CChatPipelineView.cpp). An image file decoded once for every view.
    QPixmap SmileyImage(const QString& sPath);
    // The line as a fragment for the document; a line handed to two panes is imported
    // once when both documents would import it alike.
    QTextDocumentFragment Import(const QTextDocument* pDoc, const QString& sHtml);
    // Images and fragments belong to the application object: gone before it goes.
    void ReleaseViewCaches();

    // Used inside CChatPipeline.cpp.
    struct SText;

private:
    void BuildSmileys();
    void BuildWords();
    void ApplyEmoticons(SText& text);
    void ApplyBadWords(SText& text);
    void AppendUnit(QString& sOut, const SText& text, qsizetype iUnit) const;
    QString Render(const SText& text, qsizetype iFirstUnit) const;
    qsizetype PrefixCut(const SText& text) const;

    QMap<QString, QString> m_smileyMap;
    bool m_bSmileysBuilt = false;
    CTextMatcher m_smileys;
    QVector<QString> m_aImageTags;

    QStringList m_aWords;
    bool m_bWordsBuilt = false;
    CTextMatcher m_words;
    QVector<QString> m_aMaskLeads;

    QHash<QString, QPixmap> m_images;
    struct SImport {
        QString sHtml;
        QString sStyleSheet;
        QFont font;
        QTextDocumentFragment fragment;
    } m_lastImport;
    // The GUI manager's pipeline, the first made, keeps them for the text services.
    CShownFields m_shownFields;
};
