#include "CIMConnection.h"

CIMConnection::CIMConnection(const QString&, const QString&, const QString&, int, IIMGUI* pGUI)
    : CConnection(Messenger), m_pGUI(pGUI)
{
}
