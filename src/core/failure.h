#pragma once

#include "core/error.h"

namespace kalvestra {

// A failure handed to the program-wide error handler: the message text, the code the handler
// decides by, and where it happened (the program unit and its line; line 0 when no line of the
// program can be named, e.g. for a failure of the database). A Failure with a code of its own is
// an error the handler reports with its generic message; the classes below carry the codes the
// handler treats in their own way.
class Failure : public Error
{
public:
    Failure(const QString &message, int code, const QString &unit = {}, int line = 0)
        : Error(message)
        , m_code(code)
        , m_unit(unit)
        , m_line(line)
    { }

    int code() const { return m_code; }
    const QString &unit() const { return m_unit; }
    int line() const { return m_line; }

private:
    int m_code;
    QString m_unit;
    int m_line;
};

namespace failurecode {
inline constexpr int FileInUse = 3;
inline constexpr int FileInUseByAnotherUser = 108;
inline constexpr int RecordInUse = 109;
inline constexpr int ExclusiveUseNeeded = 110;
inline constexpr int AccessDenied = 1705;
inline constexpr int MissingIndex = 1707;
inline constexpr int CollationUnavailable = 1915;
// The program's own code for an error that is not a Failure (a defect rather than a clash).
inline constexpr int Unexpected = 9000;
} // namespace failurecode

// A lock another workstation holds, told with the text the window shows and the code the error
// handler decides by: the one way a refused lock reaches the user. FileInUse is offered again
// (the holder may let go), ExclusiveUseNeeded stops the operation.
class LockRefused : public Failure
{
public:
    LockRefused(const QString &message, int code)
        : Failure(message, code)
    { }
};

class FileInUse : public LockRefused
{
public:
    enum class Holder { Unknown, AnotherUser };

    explicit FileInUse(const QString &message, Holder holder = Holder::Unknown)
        : LockRefused(message,
                      holder == Holder::AnotherUser ? failurecode::FileInUseByAnotherUser : failurecode::FileInUse)
    { }
};

class ExclusiveUseNeeded : public LockRefused
{
public:
    explicit ExclusiveUseNeeded(const QString &message)
        : LockRefused(message, failurecode::ExclusiveUseNeeded)
    { }
};

// A failure whose code is all there is to tell it apart; each code is a type of its own, so a
// window can catch exactly the kind it handles.
template <int Code> class CodedFailure : public Failure
{
public:
    explicit CodedFailure(const QString &message)
        : Failure(message, Code)
    { }
};

using RecordInUse = CodedFailure<failurecode::RecordInUse>;
using AccessDenied = CodedFailure<failurecode::AccessDenied>;
using MissingIndex = CodedFailure<failurecode::MissingIndex>;
using CollationUnavailable = CodedFailure<failurecode::CollationUnavailable>;

} // namespace kalvestra
