#pragma once
// Records the warnings Qt prints while it lives, each still handed on to the handler
// that was there before (the test log).
#include <QStringList>
#include <QtGlobal>

class CWarningRecorder {
public:
    CWarningRecorder() : m_pPrevious(qInstallMessageHandler(&Note)), m_pOuter(s_pCurrent) { s_pCurrent = this; }
    ~CWarningRecorder()
    {
        s_pCurrent = m_pOuter;
        qInstallMessageHandler(m_pPrevious);
    }
    CWarningRecorder(const CWarningRecorder&) = delete;
    CWarningRecorder& operator=(const CWarningRecorder&) = delete;

    // The warnings so far that hold the text.
    QStringList Matching(const QString& sPart) const { return m_aWarnings.filter(sPart); }

private:
    static void Note(QtMsgType type, const QMessageLogContext& context, const QString& sText)
    {
        CWarningRecorder* pRecorder = s_pCurrent;
        if (!pRecorder)
            return;
        if (type == QtWarningMsg)
            pRecorder->m_aWarnings << sText;
        if (pRecorder->m_pPrevious)
            pRecorder->m_pPrevious(type, context, sText);
    }

    inline static CWarningRecorder* s_pCurrent = nullptr;
    const QtMessageHandler m_pPrevious;
    CWarningRecorder* const m_pOuter;
    QStringList m_aWarnings;
};
