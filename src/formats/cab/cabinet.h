#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace kalvestra::cab {

// A cabinet that cannot be written or read; the message is Polish and names the reason.
class Error : public kalvestra::Error
{
public:
    enum class Kind {
        NotCabinet, // the file is no cabinet at all
        Damaged, // a cabinet, but unreadable, or with a member name that is not a bare file name
        Io, // the file could not be written or read
    };
    // `reason` is the message without the sentence it begins with; the whole message by default.
    Error(const QString &message, Kind kind, const QString &reason = {})
        : kalvestra::Error(message)
        , m_kind(kind)
        , m_reason(reason.isEmpty() ? message : reason)
    { }
    Kind kind() const { return m_kind; }
    // What is wrong, for a message of the caller's that says the rest.
    const QString &reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

struct Member
{
    QString name; // a bare file name, no folder
    QByteArray data;
    QDateTime modified = {}; // null: the time of writing
    // When set, the data are this file's (`data` unused), read as the cabinet is written and
    // never held whole: a large member costs no memory of its size.
    QString file = {};
};

// A Microsoft Cabinet archive of the members in the order given, each stored by its bare name
// (one folder, MSZIP compression), as readers of cabinets (cabextract, gcab) extract them.
// Throws Error (Io) when a name is not a bare file name or two names are equal ignoring case, or
// a member's file cannot be read.
QByteArray write(const QList<Member> &members);

// Whether the bytes begin as a cabinet does ("MSCF").
bool isCabinet(const QByteArray &file);

// Bounds on what a cabinet may unpack to, checked against the sizes it declares before anything
// is unpacked. By default only the format's own bounds.
struct Limits
{
    qint64 total = qint64(65535) * 32768; // bytes of all members together
    int members = 65535;
};

// A member as it is unpacked: `data` is valid only during the call it is given to.
struct Unpacked
{
    qsizetype index; // the member's place in archive order
    const QString &name;
    const QDateTime &modified; // null when the stored fields are no valid time
    QByteArrayView data;
};

// Unpacks every member of a cabinet and hands each to `each` in the order of their data (members
// of no size in any order among themselves), one at a time: a member's data are let go once
// `each` returns, so that no more than one is held unpacked. What `each` throws ends the reading
// and is thrown on.
//
// A file that is no cabinet throws Error (NotCabinet). These throw Error (Damaged), all before
// anything is unpacked: more members than `limits` allows, or larger in sum; a member name
// holding a folder separator ('/' or '\'), "..", a drive or an absolute path, or repeated;
// members whose data overlap or leave gaps; a compression other than none and MSZIP; data blocks
// missing, cut short or larger than the format allows. A data block that fails its checksum or
// does not unpack throws Error (Damaged) when it is reached. Nothing is ever written to disk.
void read(const QByteArray &file, const Limits &limits, const std::function<void(const Unpacked &)> &each);

// Every member of a cabinet, in archive order, checked as above.
QList<Member> read(const QByteArray &file, const Limits &limits = {});

} // namespace kalvestra::cab
