#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

// What the storage-device property query of the platform hands back: a fixed head
// followed by NUL-terminated texts that the offsets point at (0 = not reported).
struct StorageDeviceDescriptor {
    uint32_t Version;
    uint32_t Size;
    uint8_t DeviceType;
    uint8_t DeviceTypeModifier;
    uint8_t RemovableMedia;
    uint8_t CommandQueueing;
    uint32_t VendorIdOffset;
    uint32_t ProductIdOffset;
    uint32_t ProductRevisionOffset;
    uint32_t SerialNumberOffset;
    uint32_t BusType;
    uint32_t RawPropertiesLength;
    uint8_t RawDeviceProperties[1];
};
static_assert(sizeof(StorageDeviceDescriptor) == 40);
static_assert(offsetof(StorageDeviceDescriptor, VendorIdOffset) == 12);
static_assert(offsetof(StorageDeviceDescriptor, SerialNumberOffset) == 24);
static_assert(offsetof(StorageDeviceDescriptor, RawDeviceProperties) == 36);

// The storage devices of this machine as the block-device tree describes them
// (vendor, model and serial of each disk that has a device behind it).
class CMachineId {
public:
    enum { DESCRIPTOR_BUFFER = 512 };

    // Device n is the n-th disk, in name order, of the block-device folder.
    // Fills pBuffer with a descriptor and its texts; false when there is no such
    // device or it cannot be read. Never writes past nBuffer bytes.
    static bool QueryStorageProperty(int iDevice, unsigned char* pBuffer, int nBuffer);

    // The block-device folder; "/sys/block" unless a test points it elsewhere.
    static void SetDeviceRoot(const QString& sRoot);
    static QString DeviceRoot();
};
