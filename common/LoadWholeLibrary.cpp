/*
 * Checks a shared-library file against this build before QLibrary maps it, then loads it with
 * every symbol resolved up front. The build's word size, byte order and machine are fixed at
 * compile time in the constants below. ElfImageFault reads the file header and compares those,
 * then walks each program header and checks its extent against the file's size. LoadWholeLibrary
 * calls it first and asks the loader only once it returns empty text, so a refusal names the file
 * and the reason.
 */
#include "LoadWholeLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <elf.h>
#include <link.h>
#include <cstring>

namespace {

#if __SIZEOF_POINTER__ == 8
// Compared with e_ident[EI_CLASS] below: ELFCLASS64 when pointers are 8 bytes, ELFCLASS32
// otherwise.
constexpr unsigned char kClass = ELFCLASS64;
#else
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// The machine this build runs on; EM_NONE where it is not named here, and then
// the loader's own check is the only one.
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
constexpr int kMachine = EM_NONE;
#endif

// Names only the machines kMachine can be; any other e_machine value is shown by its number.
QString MachineName(int iMachine)
{
    switch (iMachine) {
    case EM_X86_64: return QStringLiteral("x86-64");
    case EM_AARCH64: return QStringLiteral("AArch64");
    case EM_386: return QStringLiteral("i386");
    case EM_ARM: return QStringLiteral("ARM");
    case EM_RISCV: return QStringLiteral("RISC-V");
    default: return QStringLiteral("machine %1").arg(iMachine);
    }
}

// Whether [uOffset, uOffset + uSize) lies within a file of uFile bytes, without overflow.
bool Within(quint64 uOffset, quint64 uSize, quint64 uFile)
{
    // Compares the size with the room left rather than adding offset and size, so the sum can
    // never wrap: offset 100, size 50, file 120 gives 50 <= 20, false.
    return uOffset <= uFile && uSize <= uFile - uOffset;
}

} // namespace

QString ElfImageFault(const QString& sPath)
{
    const QFileInfo info(sPath);
    if (!info.isFile())
        return info.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file");
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    const quint64 uFile = quint64(file.size());

    ElfW(Ehdr) header;
    // A file shorter than the header and one without the ELF magic bytes get the same answer.
    if (file.read(reinterpret_cast<char*>(&header), sizeof(header)) != qint64(sizeof(header))
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("not an ELF shared library");
    if (header.e_ident[EI_CLASS] != kClass)
        return QStringLiteral("built for %1-bit machines, not %2-bit")
            .arg(header.e_ident[EI_CLASS] == ELFCLASS32 ? 32 : header.e_ident[EI_CLASS] == ELFCLASS64 ? 64 : 0)
            .arg(kClass == ELFCLASS64 ? 64 : 32);
    if (header.e_ident[EI_DATA] != kByteOrder)
        return QStringLiteral("built for the other byte order");
    if (header.e_type != ET_DYN)
        return QStringLiteral("not a shared library (ELF type %1)").arg(header.e_type);
    if (kMachine != EM_NONE && header.e_machine != kMachine)
        return QStringLiteral("built for %1, not %2").arg(MachineName(header.e_machine), MachineName(kMachine));
    // The entry size must equal this build's Phdr, because entries are read straight into that
    // struct below; the table's size is taken in 64 bits, so e_phnum times the entry size cannot
    // overflow.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0
        || !Within(header.e_phoff, quint64(header.e_phnum) * sizeof(ElfW(Phdr)), uFile))
        return QStringLiteral("its program headers lie outside the file (%1 bytes; cut short?)").arg(uFile);

    if (!file.seek(qint64(header.e_phoff)))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    bool bLoadable = false;
    // Every header is read and checked even after a loadable one turns up, so a segment cut short
    // later in the table still refuses the file.
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (file.read(reinterpret_cast<char*>(&segment), sizeof(segment)) != qint64(sizeof(segment)))
            return QStringLiteral("cannot be read: %1").arg(file.errorString());
        if (segment.p_type == PT_LOAD)
            bLoadable = true;
        // A segment with no bytes in the file needs none of it and is not checked.
        if (segment.p_filesz > 0 && !Within(segment.p_offset, segment.p_filesz, uFile))
            return QStringLiteral("a segment lies beyond the end of the file (%1 bytes, needs %2; cut short?)")
                .arg(uFile).arg(quint64(segment.p_offset) + quint64(segment.p_filesz));
    }
    // At least one PT_LOAD segment is needed, or the loader would map nothing.
    if (!bLoadable)
        return QStringLiteral("nothing in it can be loaded");
    return QString();
}

bool LoadWholeLibrary(QLibrary& library, QString* pError)
{
    const QString sFault = ElfImageFault(library.fileName());
    if (!sFault.isEmpty()) {
        if (pError)
            *pError = QStringLiteral("Cannot load library %1: %2").arg(library.fileName(), sFault);
        return false;
    }
    // Set before load, since the hint only takes effect when the library is loaded.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (library.load())
        return true;
    // The loader's own text is passed on as it stands, without the prefix given to faults found by
    // the check.
    if (pError)
        *pError = library.errorString();
    return false;
}
