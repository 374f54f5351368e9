// The sysop message file (Check.MessageFileName): every line of the run is
// appended to it. A file that does not exist is created; one that exists is
// only ever appended to, never emptied, even when another node creates it at
// the same moment or it cannot be read (it holds the sysop's earlier lines).
#pragma once

#include <initializer_list>
#include <string_view>

#include "kit/common/fixed_text.h"
#include "platform/dos/files.h"

// Opens `file` on the message file for appending: 0, or the DOS error.
int TryOpenMessageFile(dos::TextFile& file);
// The same; a failure is a run-time error.
void OpenMessageFile(dos::TextFile& file);

// The checks' lines go to the file the run opened before them: `file` is
// opened on it for appending, and a file that has vanished since is a
// run-time error, as any other failure.
void ReopenMessageFile(dos::TextFile& file);
// Appends one line to that file, as ReopenMessageFile opens it.
void AppendMessageLine(std::string_view line);
// Appends the lines in order: 0, or the DOS error of the first failure (the
// file is closed all the same).
int TryAppendMessageLines(std::initializer_list<std::string_view> lines);

// " at " + time + " on " + date, read now: the end of the sysop's lines.
Text255 TimeStamp();
