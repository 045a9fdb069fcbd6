#pragma once

// The running executable's folder without a closing separator, in the file system's encoding,
// or "Error GetModuleFileName()". The report library and the reports folder are found there.
// The text lives until the next call.
const char* ExeDir();
