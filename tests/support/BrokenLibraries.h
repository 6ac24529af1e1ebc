#pragma once
// Libraries that cannot be loaded whole, for the suites that check a plug-in or game folder
// survives them: each row names how the file is made from a sound library (or which of the
// tests' own broken modules it is) and a part of the reason the loader gives.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <elf.h>

namespace BrokenLibraries {

enum Kind {
    CutShort,       // the first 3000 bytes of a sound library
    Class32,        // its header says 32-bit
    AArch64,        // its header names another machine
    SegmentPastEnd, // a segment runs past the end, header and table whole
    NotElf,         // a text file
    Empty,          // no bytes at all
    Unresolved,     // the tests' module that needs a function nobody has
    NullEntry,      // the tests' module whose entry points all answer null
};

// The tests' own broken modules, built beside the suites (a suite that uses them
// defines KAVORIA_TEST_DIR and depends on their targets).
inline QString BuiltModule(const char* pName)
{
    return QStringLiteral(KAVORIA_TEST_DIR "/plugins/") + QLatin1String(pName) + QStringLiteral(".so");
}

inline void AddRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short at 3000 bytes") << int(CutShort) << QStringLiteral("cut short?");
    QTest::newRow("32-bit") << int(Class32) << QStringLiteral("built for 32-bit machines");
    QTest::newRow("another machine") << int(AArch64) << QStringLiteral("built for AArch64");
    QTest::newRow("segment past the end") << int(SegmentPastEnd) << QStringLiteral("a segment lies beyond the end");
    QTest::newRow("not a library") << int(NotElf) << QStringLiteral("not an ELF shared library");
    QTest::newRow("empty") << int(Empty) << QStringLiteral("not an ELF shared library");
    QTest::newRow("unresolved symbol") << int(Unresolved) << QStringLiteral("undefined symbol: KavoriaNoSuchFunction");
}

// Writes the broken library of kind eKind to sTarget, made from the sound library sSound.
inline bool Make(int eKind, const QString& sSound, const QString& sTarget)
{
    if (eKind == Unresolved || eKind == NullEntry)
        return QFile::copy(BuiltModule(eKind == Unresolved ? "unresolved" : "nullentry"), sTarget);
    QByteArray aBytes;
    if (eKind != NotElf && eKind != Empty) {
        QFile sound(sSound);
        if (!sound.open(QIODevice::ReadOnly))
            return false;
        aBytes = sound.readAll();
    }
    switch (eKind) {
    case CutShort: aBytes.truncate(3000); break;
    case Class32: aBytes[4] = 1; break;                          // EI_CLASS: ELFCLASS32
    case AArch64: aBytes[18] = char(183); aBytes[19] = 0; break; // e_machine: EM_AARCH64
    case SegmentPastEnd: {
        // Its first loadable segment runs to twice the file's length.
        char* pBytes = aBytes.data();
        const auto pHeader = reinterpret_cast<const Elf64_Ehdr*>(pBytes);
        for (int i = 0; i < pHeader->e_phnum; ++i) {
            auto pSegment = reinterpret_cast<Elf64_Phdr*>(pBytes + pHeader->e_phoff + i * sizeof(Elf64_Phdr));
            if (pSegment->p_type == PT_LOAD) {
                pSegment->p_filesz = pSegment->p_memsz = quint64(aBytes.size()) * 2;
                break;
            }
        }
        break;
    }
    case NotElf: aBytes = "not a library\n"; break;
    default: break;
    }
    QFile target(sTarget);
    return target.open(QIODevice::WriteOnly) && target.write(aBytes) == aBytes.size();
}

} // namespace BrokenLibraries
