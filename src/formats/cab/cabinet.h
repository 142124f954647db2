#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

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
};

// A Microsoft Cabinet archive of the members in the order given, each stored by its bare name
// (one folder, MSZIP compression), as readers of cabinets (cabextract, gcab) extract them.
// Throws Error (Io) when a name is not a bare file name or two names are equal ignoring case.
QByteArray write(const QList<Member> &members);

// Whether the bytes begin as a cabinet does ("MSCF").
bool isCabinet(const QByteArray &file);

// Every member of a cabinet, in archive order. A file that is no cabinet throws Error
// (NotCabinet); a damaged cabinet, a member name holding a folder separator ('/' or '\'), "..",
// a drive or an absolute path, a repeated name, or members larger in sum than `limit` bytes
// throw Error (Damaged). Nothing is ever written to disk.
QList<Member> read(const QByteArray &file, qint64 limit = qint64(1) << 31);

} // namespace kalvestra::cab
