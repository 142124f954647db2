#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace kalvestra::fuzz {

// Writes the bytes to the named file of a folder private to this process (removed at exit) and
// returns its path; the readers under test take paths, not buffers.
QString scratchFile(const QString &name, QByteArrayView bytes);
// The path of the named file in that folder, which need not exist.
QString scratchPath(const QString &name);

// A value with its type, exactly enough to tell two values apart in a report.
QString describe(const QVariant &value);

// Prints what broke a property of the code under test (a value that came back differently from
// what went in) and aborts, so that the fuzzer keeps the input as a finding.
[[noreturn]] void finding(const QString &what);

} // namespace kalvestra::fuzz
