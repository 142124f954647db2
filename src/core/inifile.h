#pragma once

#include "error.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace kalvestra {

struct Context;

// An INI file that is too large to be one of ours, or cannot be read or written.
class IniFileError : public Error
{
public:
    using Error::Error;
};

struct IniEntry
{
    QString key;
    QString value;
};

// The key/value lines of one section as the file holds them.
class IniSection
{
public:
    explicit IniSection(QList<IniEntry> entries = {});

    // The value of the first line with the key (compared without regard to letter case), without
    // surrounding blanks and quotes; empty when there is none.
    QString value(QStringView key) const;

private:
    QList<IniEntry> m_entries;
};

// The program's INI files hold a few short lines; a larger file is not one of them and is
// neither read nor rewritten.
inline constexpr qsizetype kMaxIniFileSize = 64 * 1024;

// The section of the file. A missing, unreadable or oversized file, or one without the section,
// gives an empty section. Lines are UTF-8; a line that is not valid UTF-8 is read as code
// page 1250, the encoding older Windows editors save in.
IniSection readIniSection(const QString &path, QStringView section);

// Sets the keys of the section, in the order given, right below the section's first header
// (the section is appended when the file lacks it); the keys' old lines are dropped. Every
// other byte of the file is kept as it was, and the file's line breaks are followed. Values are
// written in UTF-8 on one line each: control characters become blanks. The file is replaced
// whole or not at all; throws IniFileError when it is oversized, would grow oversized, or cannot
// be read or written.
void writeIniValues(const QString &path, QStringView section, const QList<IniEntry> &entries);

// The INI file of a user, "kalvestra_" followed by the id (trimmed, characters unsafe in a file
// name percent-encoded) and ".ini"; empty for an empty id. One login per user id at a time means
// one writer per file, also where workstations share the program folder.
QString iniFileName(const QString &peluser);

// Restores `pelport`, `pelrok`, `pelmies`, `pelport_naz`, `pelkapitanat` and `peldo_wyboru`, in
// this order, from section "Pele" of the context's INI file. Each value is trimmed and cut to 60
// characters (of `peldo_wyboru` only the first is taken). At the first key that is missing,
// blank or does not fit its variable (a port code over 5 characters, a year that is not 4
// digits, a month outside "01" to "12", a name over 40 characters, a control character) reading
// stops and false is returned: the variables read so far keep their new values, the others their
// old ones. True when all six were read.
bool RESTORE_PEL(Context &context);

// Writes the same six variables, in the same order, to section "Pele" of the context's INI file,
// keeping the file's other sections. False, with nothing written, while the context names no INI
// file; throws IniFileError when the file cannot be written.
bool save_pele(const Context &context);

} // namespace kalvestra
