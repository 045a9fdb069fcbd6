#pragma once

// Today's local date as "yyyy.mm.dd", the date a protocol is signed with. The text lives until
// the next call.
const char* TodayText();
