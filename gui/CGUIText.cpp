/*
 * Routes chat text through the chat pipeline: FormatMessage reads the emoticon and bad-word
 * switches, hands over the stored smiley map or word list only for a switch that is on, then
 * formats. The single-step methods hand over their list before each call, so whatever SetTextData
 * stored last is what the pipeline uses.
 */
#include "CChatPipeline.h"
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Settings.h"

// The two switches are read on every line, so a change in the settings dialog shows on
// the next one.
QString CGUI::FormatMessage(const QString& sText, bool bRoomLinks)
{
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    const bool bEmoticons = Settings::Emoticons.Bool(pPlatform);
    const bool bBadWords = Settings::BadWords.Bool(pPlatform);
    // Handed over on each line rather than once, so lists replaced by SetTextData take effect on
    // the next message.
    if (bEmoticons)
        m_pChatPipeline->SetSmileys(m_smileyMap);
    if (bBadWords)
        m_pChatPipeline->SetWords(m_aWordList);
    return m_pChatPipeline->Format(sText, bEmoticons, bBadWords, bRoomLinks);
}

QString CGUI::MakeLinks(const QString& sText)
{
    return m_pChatPipeline->MakeLinks(sText);
}

QString CGUI::MakeEmoticons(const QString& sText)
{
    m_pChatPipeline->SetSmileys(m_smileyMap);
    return m_pChatPipeline->MakeEmoticons(sText);
}

QString CGUI::FilterBadWords(const QString& sText)
{
    m_pChatPipeline->SetWords(m_aWordList);
    return m_pChatPipeline->FilterBadWords(sText);
}

void CGUI::SetTextData(const QMap<QString, QString>& smileyMap, const QStringList& aCodes, const QStringList& aWords)
{
    m_smileyMap = smileyMap;
    m_aSmileyCodes = aCodes;
    m_aWordList = aWords;
}
