// The DOS files: text files (text_file.h), record files (record_file.h) and
// whole files by name (whole_files.h).
#pragma once

#include "platform/dos/record_file.h"
#include "platform/dos/text_file.h"
#include "platform/dos/whole_files.h"
