// The report in WWIV's sysop log: appended as CR LF lines to the node's log
// of the day, GFILES_DIR/inst-NNN.log (NNN the node in three digits), which
// the board merges into the day's log (gfiles/YYMMDD.log) for the sysop to
// read.
#pragma once

#include <string>
#include <string_view>

// The node's sysop log in the board's gfiles directory (a Linux path); empty
// when `node` is no node number (1 to 999).
std::string WwivSysopLogFile(std::string_view gfiles_dir, std::string_view node);

// Appends `text` (whole CR LF lines) to the file in one write, created when
// missing. Empty on success, else why not. The file is taken only when it is
// a regular file (never a link, nor a FIFO, which could block). A last line
// the board left without its end is ended first, so the report's lines stay
// lines of their own; a write the disk could not take whole is cut back
// when nothing else was written after it meanwhile.
std::string AppendWwivSysopLog(const std::string& file, std::string_view text);
