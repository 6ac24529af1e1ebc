#include "CGUIMachineId.h"
#include "CGUI.h"
#include "CMachineId.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Settings.h"
#include <cstring>

char* g_pMachineId = nullptr;

enum { DEVICE_COUNT = 16 };

// A text of the descriptor, bounded by the buffer and by the size the device reports.
static QString DescriptorText(const unsigned char* pBuffer, uint32_t iOffset, uint32_t nLimit)
{
    if (iOffset < offsetof(StorageDeviceDescriptor, RawDeviceProperties) || iOffset >= nLimit)
        return QString();
    const char* pText = reinterpret_cast<const char*>(pBuffer + iOffset);
    return QString::fromLatin1(pText, qsizetype(::strnlen(pText, nLimit - iOffset)));
}

bool QueryDriveId(int iDevice, QString& sText)
{
    unsigned char aBuffer[CMachineId::DESCRIPTOR_BUFFER];
    std::memset(aBuffer, 0, sizeof(aBuffer));
    if (!CMachineId::QueryStorageProperty(iDevice, aBuffer, int(sizeof(aBuffer))))
        return false;
    StorageDeviceDescriptor head;
    std::memcpy(&head, aBuffer, sizeof(head));
    // A descriptor larger than the buffer is read up to the buffer's end.
    const uint32_t nLimit = qMin<uint32_t>(head.Size, sizeof(aBuffer));

    sText.clear();
    if (head.ProductIdOffset != 0)
        sText += DescriptorText(aBuffer, head.ProductIdOffset, nLimit) + QStringLiteral("::");
    if (head.VendorIdOffset != 0)
        sText += DescriptorText(aBuffer, head.VendorIdOffset, nLimit) + QStringLiteral("::");
    sText += QLatin1Char('#');
    if (head.SerialNumberOffset == 0)
        return false;
    sText += DescriptorText(aBuffer, head.SerialNumberOffset, nLimit);
    return true;
}

QString BuildMachineIdText()
{
    QString sId;
    for (int n = 0; n < DEVICE_COUNT; ++n) {
        QString sDrive;
        if (QueryDriveId(n, sDrive))
            sId = sDrive + QStringLiteral("--");
    }
    return sId;
}

QString EncodeMachineId(const QString& sId)
{
    QString sStored = QStringLiteral("[x,y]={");
    uint32_t iSum = 0;
    for (QChar c : sId) {
        const uint32_t iByte = c.unicode() & 0xff;
        iSum += iByte;
        sStored += QStringLiteral("%1,").arg(iByte, 2, 16, QLatin1Char('0'));
    }
    sStored += QStringLiteral("%1}").arg(iSum, 8, 16, QLatin1Char('0'));
    return sStored;
}

// Hexadecimal digits from iPos up to the first other character; false when there are none.
static bool ReadHex(const QString& sText, int iPos, uint32_t& iValue)
{
    iValue = 0;
    int n = 0;
    for (; iPos + n < sText.size(); ++n) {
        const char16_t c = sText.at(iPos + n).unicode();
        int iDigit = -1;
        if (c >= u'0' && c <= u'9')
            iDigit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            iDigit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            iDigit = c - u'A' + 10;
        if (iDigit < 0 || n == 8)
            break;
        iValue = iValue * 16 + uint32_t(iDigit);
    }
    return n > 0;
}

QString DecodeMachineId(const QString& sStored)
{
    if (sStored.size() <= 15)
        return QString();
    const int nLength = int(sStored.size());
    int iPos = 7;
    uint32_t iSum = 0;
    QString sId;
    while (iPos < nLength - 9 && sStored.at(iPos + 2) == QLatin1Char(',')) {
        uint32_t iByte = 0;
        // A pair that is no number, or a NUL, was never written by us: the value is damaged.
        if (!ReadHex(sStored, iPos, iByte) || iByte == 0)
            return QString();
        iSum += iByte;
        sId += QChar(char16_t(iByte));
        iPos += 3;
    }
    uint32_t iCheck = 0;
    if (nLength != iPos + 9 || !ReadHex(sStored, iPos, iCheck) || iCheck != iSum)
        return QString();
    return sId;
}

void CGUI::LoadMachineId()
{
    QString sId = DecodeMachineId(GetSetting(Settings::Geometry));
    if (sId.isEmpty()) {
        sId = BuildMachineIdText();
        Settings::Geometry.SetText(m_pFactory->GetPlatform(), EncodeMachineId(sId));
    }
    const QByteArray aId = sId.toLatin1();
    // Plug-ins read the text through the address of g_pMachineId; an earlier copy
    // is left in place, as one of them may still be reading it, and goes with the GUI manager.
    if (!g_pMachineId || aId != QByteArray(g_pMachineId)) {
        m_aMachineIds.append(aId);
        g_pMachineId = m_aMachineIds.last().data();
    }
    m_ppMachineId = &g_pMachineId;
}
