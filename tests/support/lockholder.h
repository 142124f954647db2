#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

namespace kalvestra::test {

// Another workstation holding a table group of an installation shared: the `lock_holder` program
// (its path in KALVESTRA_LOCK_HOLDER) started for the group, kept until release() or the end.
class LockHolder
{
public:
    ~LockHolder() { release(); }

    // Starts the holder and waits for its word; "locked" once it holds the group.
    QByteArray hold(const QString &installationRoot, const QString &group)
    {
        m_process.start(QStringLiteral(KALVESTRA_LOCK_HOLDER),
                        {QStringLiteral("--installation"), installationRoot, QStringLiteral("--group"), group});
        if (!m_process.waitForStarted(10000))
            return QByteArrayLiteral("not started");
        QByteArray said;
        for (int i = 0; i < 200 && !said.contains('\n'); ++i) {
            m_process.waitForReadyRead(100);
            said += m_process.readAllStandardOutput();
        }
        return said.trimmed();
    }

    // Lets the group go; true when the holder ended well.
    bool release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.closeWriteChannel();
        return m_process.waitForFinished(20000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace kalvestra::test
