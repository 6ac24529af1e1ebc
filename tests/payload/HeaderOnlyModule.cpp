// A plug-in as a third party would build it: this header and nothing else of ours.
#include "interfaces/CPayload.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// A body made here: 7, "abc", and a nested payload holding -1 with its read offset at 4.
MODULE_EXPORT CPayload* ModuleMakePayload()
{
    auto* pInner = new CPayload;
    pInner->WriteInt(-1);
    pInner->WriteInt(2);
    pInner->ReadInt();

    auto* p = new CPayload;
    p->WriteInt(7);
    p->WriteInt(3);
    p->WriteBytes("abc", 3);
    p->WritePayload(*pInner);
    delete pInner;
    return p;
}

MODULE_EXPORT void ModuleReleasePayload(CPayload* p)
{
    delete p;
}

// Reads a body made by the caller in the same shape; 1 when every field matches.
MODULE_EXPORT int ModuleCheckPayload(CPayload* p)
{
    if (p->ReadInt() != 7 || p->ReadString() != "abc")
        return 0;
    CPayload inner;
    if (!p->ReadPayload(inner) || inner.Remaining() != 4 || inner.ReadInt() != 2)
        return 0;
    return p->Remaining() == 0 ? 1 : 0;
}
