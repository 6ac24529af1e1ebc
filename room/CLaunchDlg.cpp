#include "CLaunchDlg.h"
#include "ApplySkinLabelColors.h"
#include "CLobby.h"
#include "CGameRoom.h"
#include "Trace.h"

CLaunchDlg::CLaunchDlg(QWidget* pParent)
    : QDialog(pParent), m_pGameRoom(qobject_cast<CGameRoom*>(pParent))
{
    TRACE_FUNC("CLaunchDlg::CLaunchDlg");
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool);
    connect(qpbResumeLobby, &QPushButton::clicked, this, &CLaunchDlg::procResume);
    ApplySkinLabelColors(this);
}

CLaunchDlg::~CLaunchDlg()
{
    // The room lets go of its dialog before it goes itself, so it is alive here.
    if (m_pGameRoom)
        m_pGameRoom->procResume();
}

void CLaunchDlg::SetStatus(const QString& sText)
{
    lblStatus->setText(sText);
}

QString CLaunchDlg::GetStatus() const
{
    return lblStatus->text();
}

void CLaunchDlg::procResume()
{
    done(0);
}
