#include "CMachineId.h"
#include <QDir>
#include <QFile>
#include <cstring>

static QString s_sDeviceRoot = QStringLiteral("/sys/block");

void CMachineId::SetDeviceRoot(const QString& sRoot)
{
    s_sDeviceRoot = sRoot;
}

QString CMachineId::DeviceRoot()
{
    return s_sDeviceRoot;
}

// Attribute files are small; a stray huge one must not be read whole.
static QByteArray ReadAttribute(const QString& sPath)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray aText = file.read(256);
    const qsizetype iNul = aText.indexOf('\0');
    if (iNul >= 0)
        aText.truncate(iNul);
    return aText.trimmed();
}

// SCSI disks give their serial in the unit-serial-number page: a 4-byte head,
// then the serial, its length in byte 3.
static QByteArray ReadSerialPage(const QString& sPath)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray aPage = file.read(260);
    if (aPage.size() < 4)
        return QByteArray();
    const int nLength = qMin(int(uint8_t(aPage[3])), int(aPage.size()) - 4);
    QByteArray aSerial = aPage.mid(4, nLength);
    const qsizetype iNul = aSerial.indexOf('\0');
    if (iNul >= 0)
        aSerial.truncate(iNul);
    return aSerial.trimmed();
}

bool CMachineId::QueryStorageProperty(int iDevice, unsigned char* pBuffer, int nBuffer)
{
    if (!pBuffer || iDevice < 0 || nBuffer < int(sizeof(StorageDeviceDescriptor)))
        return false;
    QDir root(s_sDeviceRoot);
    QStringList aDisks;
    for (const QString& sName : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Only disks with hardware (or a virtual bus) behind them; loop and ram devices have none.
        if (QFileInfo::exists(root.filePath(sName + QStringLiteral("/device"))))
            aDisks.append(sName);
    }
    if (iDevice >= aDisks.size())
        return false;
    const QString sDisk = root.filePath(aDisks.at(iDevice));

    const QByteArray aVendor = ReadAttribute(sDisk + QStringLiteral("/device/vendor"));
    const QByteArray aProduct = ReadAttribute(sDisk + QStringLiteral("/device/model"));
    QByteArray aSerial = ReadAttribute(sDisk + QStringLiteral("/device/serial"));
    if (aSerial.isEmpty())
        aSerial = ReadAttribute(sDisk + QStringLiteral("/serial"));
    if (aSerial.isEmpty())
        aSerial = ReadSerialPage(sDisk + QStringLiteral("/device/vpd_pg80"));

    std::memset(pBuffer, 0, size_t(nBuffer));
    StorageDeviceDescriptor head;
    std::memset(&head, 0, sizeof(head));
    head.Version = sizeof(StorageDeviceDescriptor);
    uint32_t iPos = offsetof(StorageDeviceDescriptor, RawDeviceProperties);
    // Each text goes after the head while it fits whole with its NUL; one that does
    // not fit is left unreported, as a short buffer would leave it.
    auto place = [&](const QByteArray& aText, uint32_t& iOffset) {
        if (aText.isEmpty() || iPos + uint32_t(aText.size()) + 1 > uint32_t(nBuffer))
            return;
        iOffset = iPos;
        std::memcpy(pBuffer + iPos, aText.constData(), size_t(aText.size()));
        iPos += uint32_t(aText.size()) + 1;
    };
    place(aVendor, head.VendorIdOffset);
    place(aProduct, head.ProductIdOffset);
    place(aSerial, head.SerialNumberOffset);
    head.Size = iPos;
    std::memcpy(pBuffer, &head, offsetof(StorageDeviceDescriptor, RawDeviceProperties));
    return true;
}
