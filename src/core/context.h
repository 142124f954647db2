#pragma once

#include <QString>

namespace kalvestra {

// The verdict of the month's last entry/exit control; the dispatch is allowed only after one.
enum class ControlVerdict { NotValid = 0, Errors = 1, Clean = 2 };

// The working context: the few values through which the windows agree on who works, for which
// reporting port and for which processed month. One object lives from start-up to shutdown,
// owned by the application and handed to the windows by reference; its members carry the names
// the whole program knows them by.
//
// Texts are held right-trimmed, as the database holds them, so that a port code taken from a
// table compares equal to the context's own: the reporting port "of five blanks" at start is the
// empty text, and so is every value not set yet.
struct Context
{
    // The program folder is the folder current at start.
    explicit Context(const QString &programFolder);

    // The installation's root, the parent of the program folder: it holds the data folder
    // "BAZY", "Wyslij" and "Archiwizacja".
    QString rootFolder() const;
    // The file named by `inifile` in the program folder; empty while no file is named.
    QString iniFilePath() const;
    // Makes the program folder the current folder again, whatever a dialog or a printout did to
    // it; nothing when the folder is gone.
    void returnToProgramFolder() const;

    QString kat_glow; // the program folder: absolute, '/' separators, no trailing '/'
    QString pelport; // reporting port, a code of up to 5 characters ("PLGDY")
    QString pelport_naz; // its name, or "brak w wykazie"
    QString peldo_wyboru; // selection group of the configured port, 1 character
    QString pelkapitanat; // maritime office of the configuration
    QString pelrok; // processed year, 4 digits
    QString pelmies = QStringLiteral("01"); // processed month, "01" to "12"
    QString peluser; // id of the logged-in user
    QString pel_agent; // the agent: first name, a blank, surname
    QString pel_nipag; // the agent's NIP or NIS number, "999-999-99-99"
    QString pelwyb; // mode of the update editor: "E" edit, "K" correction, "P" view
    QString pel_nrform; // report chosen in the register: 5-digit sequence and 2 digits of the year
    QString pel_plik; // dispatch package chosen for listing, a file name without folder
    QString inifile; // name of the INI file, relative to the program folder: the user's, named at the login
    ControlVerdict pel_kontr = ControlVerdict::NotValid;
};

} // namespace kalvestra
