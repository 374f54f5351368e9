// Clock texts.
#pragma once

#include "kit/session/fixed_text.h"

Text255 TimeText();  // HH:MM:SS
Text255 DateText();  // MM-DD-YY
