#pragma once

#include "core/prompter.h"
#include "store/yearendjournal.h"
#include "ui/session.h"

namespace kalvestra::ui {

// What became of a year copy's dBase file, as one line of a message.
QString yearFileLine(const store::YearEndJournal::Resumed &file);

// The message of a reorganisation that closed `year` but could not put every file in place.
Message yearFilesWaiting(const QString &year, const QList<store::YearEndJournal::Resumed> &waiting);

// At the login: a year-end of this user's that the program stopped in the middle of, on this
// workstation, has its files finished or its work files removed, and the user is told in one
// message; a file that cannot be written is told and waits for the next login. Nothing of it
// refuses the login.
void resumeYearEnd(Session &session);

} // namespace kalvestra::ui
